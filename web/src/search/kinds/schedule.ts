import type { HitKind } from "../types";

const schedule: HitKind = {
  kind: "schedule",
  label: "Schedule",
  icon: "schedule",
  destination: (hit) => `/schedule/${encodeURIComponent(hit.id)}/edit`,
};
export default schedule;
