/** The schedule records as the service sends them. */
export type Freq = "once" | "day" | "week" | "month";
export type PlanKind =
  "metric" | "project" | "workout" | "review" | "note" | "task" | "meal" | "cook";

export interface SubjectIds {
  metricId: string | null;
  projectId: string | null;
  planId: string | null;
  tagId: string | null;
  noteFolderId: string | null;
  recipeId: string | null;
  mealId: string | null;
}

/** The rule part of a schedule: what the recurrence functions read. */
export interface RuleFields {
  freq: Freq;
  interval: number;
  byWeekday: number[];
  byMonthday: number[];
  startsOn: string;
  endsOn: string | null;
  /** The week start the schedule was made with; it keeps it through edits and splits. */
  weekStartDay?: number;
}

export interface Schedule extends RuleFields, SubjectIds {
  id: string;
  name: string;
  kind: PlanKind;
  servings: number | null;
  subject?: { id: string; name: string };
  timeOfDay: string | null;
  archivedAt: string | null;
  awaitingResolution: boolean;
  movedTo: string | null;
}

export interface Occurrence extends SubjectIds {
  scheduleId: string;
  name: string;
  kind: PlanKind;
  subject?: { id?: string; name: string };
  date: string;
  originalDate: string;
  timeOfDay: string | null;
  moved: boolean;
  done: boolean;
  skipped: boolean;
}

export interface TodayFeed {
  date: string;
  occurrences: Occurrence[];
}

export type SchedulePayload = Omit<
  Schedule,
  "id" | "archivedAt" | "awaitingResolution" | "movedTo" | "subject" | "weekStartDay"
>;
