import type { HitKind } from "../types";

const goal: HitKind = {
  kind: "goal",
  label: "Goal",
  icon: "goals",
  destination: (hit) => `/goals/${encodeURIComponent(hit.id)}`,
};
export default goal;
