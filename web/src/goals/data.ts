import { mutation, query } from "../lib/core/cache";
import { goalsApi, type GoalPayload } from "./api";
import type { Goal } from "./types";

/** The goals area's query keys, cached queries and mutations. */
export const goalsKeys = {
  list: "goals:list",
  goal: "goals:goal",
  series: "goals:series",
} as const;

const goalChange = [
  goalsKeys.list,
  goalsKeys.goal,
  goalsKeys.series,
  "schedule:today",
  "metrics:list",
  "metrics:metric",
  "projects:board",
];

export const goalsPage = query(
  (archived: boolean, cursor?: string) =>
    goalsApi.list({ query: archived ? { archivedOnly: true, cursor } : { cursor } }),
  goalsKeys.list,
);

/** The first goal for a subject (the set-goal button's "View"). */
export const goalForMetric = query(
  async (metricId: string): Promise<Goal | undefined> =>
    (await goalsApi.list({ query: { metricId, limit: 1 } })).items[0],
  goalsKeys.list,
);

export const goalById = query(
  (goalId: string) => goalsApi.get({ path: { goalId } }),
  goalsKeys.goal,
);

export const goalSeries = query(
  async (goalId: string, from?: string, to?: string) =>
    (await goalsApi.series({ path: { goalId }, query: { from, to } })).buckets,
  goalsKeys.series,
);

export const goalSubjects = (metricId: string) => goalsApi.subjects({ query: { metricId } });

export const createGoal = mutation((body: GoalPayload) => goalsApi.create({ body }), goalChange);
export const updateGoal = mutation(
  (goalId: string, body: GoalPayload) => goalsApi.update({ path: { goalId }, body }),
  goalChange,
);
export const deleteGoal = mutation(
  (goalId: string) => goalsApi.remove({ path: { goalId } }),
  goalChange,
);
export const moveGoal = mutation(
  (goalId: string, index: number) => goalsApi.move({ path: { goalId }, body: { index } }),
  goalChange,
);

/** The flashcards page's study goal: the review goal over all cards. */
export const studyGoal = query(
  async (): Promise<Goal | undefined> =>
    (await goalsApi.list({ query: { source: "review", untagged: true, limit: 1 } })).items[0],
  goalsKeys.list,
);

export const goalTagSubject = (tagId: string) => goalsApi.subjects({ query: { tagId } });
