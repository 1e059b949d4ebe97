import type { HitKind } from "../types";

const metric: HitKind = {
  kind: "metric",
  label: "Metric",
  icon: "metrics",
  destination: (hit) => `/metrics/${encodeURIComponent(hit.id)}`,
};
export default metric;
