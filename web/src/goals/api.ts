import { typed } from "../lib/core/api/operations";
import type { Page } from "../lib/core/records/pages";
import type { Unit } from "../metrics/types";
import type { Goal, GoalBucket } from "./types";

export type GoalPayload = Partial<
  Pick<
    Goal,
    | "name"
    | "notes"
    | "source"
    | "metricId"
    | "planId"
    | "exerciseId"
    | "measure"
    | "targetMin"
    | "targetMax"
    | "period"
    | "periodEvery"
    | "startsOn"
    | "endsOn"
  >
> & { archived?: boolean };

/** The goals operations of the service API. */
export const goalsApi = {
  list: typed<never, Page<Goal>>("GET /api/goals"),
  subjects: typed<
    never,
    {
      metric: { id: string; name: string; unit: Unit } | null;
      tag: { id: string; name: string } | null;
      plan?: { id: string; name: string } | null;
      exercise?: { id: string; name: string } | null;
    }
  >("GET /api/goals/subjects"),
  get: typed<never, Goal>("GET /api/goals/{goalId}"),
  series: typed<never, { buckets: GoalBucket[] }>("GET /api/goals/{goalId}/series"),
  create: typed<GoalPayload, Goal>("POST /api/goals"),
  update: typed<GoalPayload, Goal>("PATCH /api/goals/{goalId}"),
  remove: typed<never, unknown>("DELETE /api/goals/{goalId}"),
  move: typed<{ index: number }, Goal>("POST /api/goals/{goalId}/move"),
};
