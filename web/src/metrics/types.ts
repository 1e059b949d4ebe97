/** Records of the metrics area as the service sends them. */
export type UnitKind =
  | "percent"
  | "duration"
  | "distance"
  | "volume"
  | "weight"
  | "energy"
  | "boolean"
  | "scalar"
  | "likert";

export type DailyAgg = "sum" | "avg" | "max" | "last" | "any";

export interface Unit {
  id: string;
  accountId: string | null;
  code: string;
  name: string;
  symbol: string;
  kind: UnitKind;
  factor: number;
  offset: number;
}

export interface Metric {
  id: string;
  position: number;
  name: string;
  description: string;
  unitId: string;
  unit: Unit;
  allowMultiplePerDay: boolean;
  dailyAgg: DailyAgg;
  statement: string | null;
  projectId: string | null;
  project: { id: string; name: string } | null;
  goal: { id: string } | null;
  schedule: { id: string } | null;
  archivedAt: string | null;
  createdAt: string;
  updatedAt: string;
}

export type EntryValue = number | boolean;

export interface Entry {
  id: string;
  metricId: string;
  occurredAt: string;
  value: EntryValue;
  note: string;
  /** Time on a project: the project and the card it was spent on. */
  projectId?: string | null;
  projectItemId?: string | null;
  projectItem?: { id: string; title: string } | null;
  createdAt: string;
}

export interface DailyValue {
  day: string;
  value: EntryValue;
}
