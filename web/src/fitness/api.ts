import { typed } from "../lib/core/api/operations";
import type { Page } from "../lib/core/records/pages";
import type {
  Exercise,
  Filters,
  LogSetInput,
  Measure,
  Plan,
  PlanInput,
  Stats,
  Workout,
  WorkoutSummary,
} from "./types";

export interface NewExercise {
  name: string;
  measure: Measure;
  category?: string;
  target?: string;
  equipment?: string;
  secondaryMuscles?: string[];
  instructions?: string[];
}

/** The fitness operations of the service API. */
export const fitnessApi = {
  exercises: typed<never, Page<Exercise>>("GET /api/exercises"),
  filters: typed<never, Filters>("GET /api/exercises/filters"),
  addOption: typed<{ kind: "body_part" | "equipment" | "muscle"; name: string }, { name: string }>(
    "POST /api/exercises/options",
  ),
  createExercise: typed<NewExercise, Exercise>("POST /api/exercises"),
  deleteExercise: typed<never, unknown>("DELETE /api/exercises/{exerciseId}"),
  plans: typed<never, Page<Plan>>("GET /api/workout-plans"),
  plan: typed<never, Plan>("GET /api/workout-plans/{planId}"),
  createPlan: typed<PlanInput, Plan>("POST /api/workout-plans"),
  updatePlan: typed<PlanInput, Plan>("PATCH /api/workout-plans/{planId}"),
  deletePlan: typed<never, unknown>("DELETE /api/workout-plans/{planId}"),
  workouts: typed<never, Page<WorkoutSummary>>("GET /api/workouts"),
  workout: typed<never, Workout>("GET /api/workouts/{workoutId}"),
  start: typed<{ planId: string } | { name: string }, Workout>("POST /api/workouts"),
  updateWorkout: typed<
    { name?: string; notes?: string; startedAt?: string; finishedAt?: string | null },
    Workout
  >("PATCH /api/workouts/{workoutId}"),
  finish: typed<never, Workout>("POST /api/workouts/{workoutId}/finish"),
  deleteWorkout: typed<never, unknown>("DELETE /api/workouts/{workoutId}"),
  logSet: typed<LogSetInput, Workout>("POST /api/workouts/{workoutId}/sets"),
  correctSet: typed<Omit<LogSetInput, "exerciseId" | "setLogId">, Workout>(
    "PATCH /api/workouts/{workoutId}/sets/{setLogId}",
  ),
  removeSet: typed<never, Workout>("DELETE /api/workouts/{workoutId}/sets/{setLogId}"),
  stats: typed<never, Stats>("GET /api/fitness/stats"),
};
