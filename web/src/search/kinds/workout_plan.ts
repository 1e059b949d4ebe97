import type { HitKind } from "../types";

const workoutPlan: HitKind = {
  kind: "workout_plan",
  label: "Workout plan",
  icon: "fitness",
  destination: (hit) => `/fitness/plans/${encodeURIComponent(hit.id)}/edit`,
};
export default workoutPlan;
