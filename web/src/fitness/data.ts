import { mutation, query } from "../lib/core/cache";
import { goalsApi } from "../goals/api";
import { fitnessApi, type NewExercise } from "./api";
import { fetchExercisesByIds } from "./ids";
import type { LogSetInput, PlanInput } from "./types";

/** The fitness area's query keys. */
export const fitnessKeys = {
  exercises: "fitness:exercises",
  exerciseIds: "fitness:exercises:ids",
  filters: "fitness:exercises:filters",
  plans: "fitness:plans",
  planDetail: "fitness:plan-detail",
  workouts: "fitness:workouts",
  workoutDetail: "fitness:workout-detail",
  stats: "fitness:stats",
} as const;

const goalAndScheduleKeys = [
  "goals:list",
  "goals:goal",
  "goals:series",
  "schedule:occurrences",
  "schedule:today",
];
const planChange = [
  fitnessKeys.planDetail,
  fitnessKeys.plans,
  fitnessKeys.workoutDetail,
  fitnessKeys.workouts,
  "schedule:schedules",
  ...goalAndScheduleKeys,
];
const workoutChange = [
  fitnessKeys.workoutDetail,
  fitnessKeys.workouts,
  fitnessKeys.stats,
  ...goalAndScheduleKeys,
];

export const exercisesPage = query(
  (q: string, category: string, equipment: string, cursor?: string, limit?: number) =>
    fitnessApi.exercises({
      query: {
        q: q.trim() || undefined,
        category: category || undefined,
        equipment: equipment || undefined,
        cursor,
        limit,
      },
    }),
  fitnessKeys.exercises,
);

export const exercisesByIds = query(
  (ids: readonly string[]) => fetchExercisesByIds(ids),
  fitnessKeys.exerciseIds,
);

export const exerciseFilters = query(() => fitnessApi.filters(), fitnessKeys.filters);
export const plansPage = query(
  (q: string, cursor?: string) => fitnessApi.plans({ query: { q: q || undefined, cursor } }),
  fitnessKeys.plans,
);
export const planById = query(
  (planId: string) => fitnessApi.plan({ path: { planId } }),
  fitnessKeys.planDetail,
);
export const workoutsPage = query(
  (o: { order?: "asc"; from?: string; to?: string; inProgress?: boolean; cursor?: string }) =>
    fitnessApi.workouts({ query: o }),
  fitnessKeys.workouts,
);
export const workoutById = query(
  (workoutId: string) => fitnessApi.workout({ path: { workoutId } }),
  fitnessKeys.workoutDetail,
);
export const fitnessStats = query(() => fitnessApi.stats(), fitnessKeys.stats);

/** The goals of a fitness source, for the set-goal buttons. */
export const fitnessGoals = query(
  async (source: "workout" | "exercise") =>
    (await goalsApi.list({ query: { source, limit: 100 } })).items,
  "goals:list",
);

export const addOption = mutation(
  (kind: "body_part" | "equipment" | "muscle", name: string) =>
    fitnessApi.addOption({ body: { kind, name } }),
  [fitnessKeys.filters],
);
export const createExercise = mutation(
  (e: NewExercise) => fitnessApi.createExercise({ body: e }),
  [fitnessKeys.exercises, fitnessKeys.filters],
);
export const deleteExercise = mutation(
  (exerciseId: string) => fitnessApi.deleteExercise({ path: { exerciseId } }),
  [fitnessKeys.exercises, ...goalAndScheduleKeys],
);
export const createPlan = mutation(
  (p: PlanInput) => fitnessApi.createPlan({ body: p }),
  [fitnessKeys.plans],
);
export const updatePlan = mutation(
  (planId: string, p: PlanInput) => fitnessApi.updatePlan({ path: { planId }, body: p }),
  planChange,
);
export const deletePlan = mutation(
  (planId: string) => fitnessApi.deletePlan({ path: { planId } }),
  planChange,
);
export const startWorkout = mutation(
  (from: { planId: string } | { name: string }) => fitnessApi.start({ body: from }),
  [fitnessKeys.workouts, fitnessKeys.stats, ...goalAndScheduleKeys],
);
export const updateWorkout = mutation(
  (workoutId: string, body: { name?: string; notes?: string }) =>
    fitnessApi.updateWorkout({ path: { workoutId }, body }),
  workoutChange,
);
export const finishWorkout = mutation(
  (workoutId: string) => fitnessApi.finish({ path: { workoutId } }),
  workoutChange,
);
export const deleteWorkout = mutation(
  (workoutId: string) => fitnessApi.deleteWorkout({ path: { workoutId } }),
  [fitnessKeys.workouts, fitnessKeys.stats, ...goalAndScheduleKeys],
);
export const logSet = mutation(
  (workoutId: string, body: LogSetInput) => fitnessApi.logSet({ path: { workoutId }, body }),
  workoutChange,
);
export const correctSet = mutation(
  (
    workoutId: string,
    setLogId: string,
    body: { repetitions?: number; durationSeconds?: number; weightKg?: number },
  ) => fitnessApi.correctSet({ path: { workoutId, setLogId }, body }),
  workoutChange,
);
export const removeSet = mutation(
  (workoutId: string, setLogId: string) => fitnessApi.removeSet({ path: { workoutId, setLogId } }),
  workoutChange,
);
