import type { Unit } from "../metrics/types";

export type GoalSource = "metric" | "review" | "workout" | "exercise" | "nutrition";
export type Measure = "last" | "sum" | "avg" | "max" | "count" | "duration";
export type Period = "day" | "week" | "month";
export type Bound = "min" | "max" | "range";

export interface GoalStatus {
  state: "upcoming" | "active" | "met" | "missed" | "ended";
  met: boolean;
  progress: number;
  value: number | null;
  streak: number;
  hits: number;
  buckets: number;
  daysLeft: number | null;
  periodStart: string;
  periodEnd: string | null;
}

export interface Goal {
  id: string;
  position: number;
  name: string;
  notes: string;
  source: GoalSource;
  metricId: string | null;
  projectId: string | null;
  tagId: string | null;
  planId: string | null;
  exerciseId: string | null;
  rowMinWeightKg: number | null;
  rowMinReps: number | null;
  nutrientKey: string | null;
  measure: Measure;
  targetMin: number | null;
  targetMax: number | null;
  period: Period | null;
  periodEvery: number;
  startsOn: string;
  endsOn: string | null;
  archivedAt: string | null;
  metric: { id: string; name: string; unit: Unit } | null;
  project: { id: string; name: string } | null;
  tag: { id: string; name: string } | null;
  plan: { id: string; name: string } | null;
  exercise: { id: string; name: string } | null;
  status: GoalStatus;
  createdAt: string;
  updatedAt: string;
}

export interface GoalBucket {
  start: string;
  value: number | null;
  hit: boolean;
}

/** What the wording needs of a goal. */
export interface GoalWords {
  source: GoalSource;
  measure: Measure;
  targetMin?: number | null;
  targetMax?: number | null;
  period?: Period | null;
  periodEvery?: number;
  metric?: { name: string; unit: Pick<Unit, "kind" | "symbol" | "factor"> & Partial<Unit> } | null;
  project?: { name: string } | null;
  tag?: { name: string } | null;
  plan?: { name: string } | null;
  exercise?: { name: string } | null;
  nutrient?: { name: string; unit?: string } | null;
  rowMinWeightKg?: number | null;
  rowMinReps?: number | null;
}
