import { Temporal } from "temporal-polyfill";
import { builtKinds, defaultName, kindInfo } from "./kinds";
import type { Prefill } from "./links";
import type { Freq, PlanKind, Schedule, SchedulePayload } from "./types";

/** The schedule form's values, defaults, switches, checks and payload, apart from the view. */
export interface ScheduleFormValues extends Record<string, unknown> {
  name: string;
  kind: PlanKind;
  noteFolderId: string;
  metricId: string;
  planId: string;
  freq: Freq;
  interval: string;
  byWeekday: number[];
  byMonthday: number[];
  timeOfDay: string;
  startsOn: string;
  endsOn: string;
}

export function newFormValues(today: string, prefill: Prefill = {}): ScheduleFormValues {
  const start = prefill.startsOn ?? today;
  const kind = (
    prefill.kind && kindInfo(prefill.kind)?.built ? prefill.kind : builtKinds()[0].kind
  ) as PlanKind;
  const freq = (
    ["once", "day", "week", "month"].includes(prefill.freq ?? "") ? prefill.freq : "week"
  ) as Freq;
  return {
    name: "",
    kind,
    noteFolderId: prefill.noteFolderId ?? "",
    metricId: prefill.metricId ?? "",
    planId: prefill.planId ?? "",
    freq: prefill.kind === "task" ? "once" : freq,
    interval: "1",
    byWeekday: [Temporal.PlainDate.from(start).dayOfWeek],
    byMonthday: [],
    timeOfDay: "",
    startsOn: start,
    endsOn: "",
  };
}

export function editFormValues(s: Schedule, from?: string): ScheduleFormValues {
  return {
    name: s.name,
    kind: s.kind,
    noteFolderId: s.noteFolderId ?? "",
    metricId: s.metricId ?? "",
    planId: s.planId ?? "",
    freq: s.freq,
    interval: String(s.interval),
    byWeekday: [...s.byWeekday],
    byMonthday: [...s.byMonthday],
    timeOfDay: s.timeOfDay ? s.timeOfDay.slice(0, 5) : "",
    startsOn: from ?? s.startsOn,
    endsOn: s.endsOn ?? "",
  };
}

/** The values after choosing how it repeats. */
export function withFreq(v: ScheduleFormValues, freq: Freq): Partial<ScheduleFormValues> {
  if (freq === "once") return { freq, endsOn: "", interval: "1" };
  if (freq === "week" && v.byWeekday.length === 0) return { freq, byWeekday: [1] };
  if (freq === "month" && v.byMonthday.length === 0) return { freq, byMonthday: [1] };
  return { freq };
}

/** The values after choosing the kind: every subject field cleared. */
export function withKind(kind: PlanKind): Partial<ScheduleFormValues> {
  return { kind, noteFolderId: "", metricId: "", planId: "" };
}

export type FormErrors = Partial<Record<keyof ScheduleFormValues & string, string>>;

export function validateForm(v: ScheduleFormValues): FormErrors {
  const e: FormErrors = {};
  const name = v.name.trim();
  if (v.kind === "task" && name === "") e.name = "Give the task a name";
  else if ([...name].length > 200) e.name = "At most 200 characters";
  if (v.kind === "metric" && !v.metricId) e.metricId = "Choose a metric";
  if (v.freq !== "once") {
    const n = Number(v.interval);
    if (!Number.isInteger(n) || n < 1 || v.interval.trim() === "") e.interval = "At least 1";
    else if (n > 1000) e.interval = "At most 1000";
  }
  if (v.freq === "week" && v.byWeekday.length === 0) e.byWeekday = "Pick at least one weekday";
  if (v.freq === "month" && v.byMonthday.length === 0) e.byMonthday = "Pick at least one day";
  if (!v.startsOn) e.startsOn = "Choose a start date";
  if (v.freq !== "once" && v.endsOn && v.startsOn && v.endsOn < v.startsOn)
    e.endsOn = "Must be on or after the start";
  return e;
}

const sortedUnique = (l: number[]) => [...new Set(l)].sort((a, b) => a - b);

export function formPayload(v: ScheduleFormValues, subjectName?: string | null): SchedulePayload {
  const monthDays = sortedUnique(v.byMonthday.filter((d) => d > 0));
  if (v.byMonthday.includes(-1)) monthDays.push(-1);
  return {
    name: v.name.trim() || defaultName(v.kind, subjectName),
    kind: v.kind,
    metricId: v.kind === "metric" && v.metricId ? v.metricId : null,
    projectId: null,
    planId: v.kind === "workout" && v.planId ? v.planId : null,
    tagId: null,
    noteFolderId: v.kind === "note" && v.noteFolderId ? v.noteFolderId : null,
    recipeId: null,
    mealId: null,
    servings: null,
    freq: v.freq,
    interval: v.freq === "once" ? 1 : Number(v.interval),
    byWeekday: v.freq === "week" ? sortedUnique(v.byWeekday) : [],
    byMonthday: v.freq === "month" ? monthDays : [],
    timeOfDay: v.timeOfDay || null,
    startsOn: v.startsOn,
    endsOn: v.freq === "once" || !v.endsOn ? null : v.endsOn,
  };
}
