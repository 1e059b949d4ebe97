import type { Occurrence, Schedule } from "./types";

/** The links other pages build to the schedule pages. */

const prefillFields = [
  "kind",
  "metricId",
  "projectId",
  "planId",
  "tagId",
  "noteFolderId",
  "recipeId",
  "mealId",
  "freq",
  "startsOn",
] as const;

export type Prefill = Partial<Record<(typeof prefillFields)[number], string>> & {
  servings?: number;
};

export function newScheduleLink(prefill: Prefill = {}): string {
  const q = new URLSearchParams();
  for (const f of prefillFields) {
    const v = prefill[f];
    if (typeof v === "string" && v !== "") q.set(f, v);
  }
  if (prefill.servings !== undefined) q.set("servings", String(prefill.servings));
  const s = q.toString();
  return s ? `/schedule/create?${s}` : "/schedule/create";
}

/** Reads a prefill back: `startsOn` only as YYYY-MM-DD, servings only above 0; a task is once. */
export function readPrefill(search: URLSearchParams): Prefill {
  const p: Prefill = {};
  for (const f of prefillFields) {
    const v = search.get(f);
    if (v) p[f] = v;
  }
  if (p.startsOn && !/^\d{4}-\d{2}-\d{2}$/.test(p.startsOn)) delete p.startsOn;
  const servings = Number(search.get("servings"));
  if (search.get("servings") && Number.isFinite(servings) && servings > 0) p.servings = servings;
  if (p.kind === "task") p.freq = "once";
  return p;
}

export function moveLink(
  o: Pick<Occurrence, "scheduleId" | "originalDate" | "date" | "timeOfDay">,
) {
  let href = `/schedule/${o.scheduleId}/move?date=${o.originalDate}`;
  if (o.date !== o.originalDate) href += `&to=${o.date}`;
  if (o.timeOfDay) href += `&time=${o.timeOfDay.slice(0, 5)}`;
  return href;
}

export const splitLink = (scheduleId: string, day: string) =>
  `/schedule/${scheduleId}/edit?from=${day}`;
export const editLink = (scheduleId: string) => `/schedule/${scheduleId}/edit`;

/** Where an occurrence is done. */
export function occurrenceHref(o: Occurrence | Schedule, date?: string): string {
  const scheduleId = "scheduleId" in o ? o.scheduleId : o.id;
  switch (o.kind) {
    case "metric": {
      if (!o.metricId) return "/metrics";
      let href = `/metrics/${o.metricId}/log?date=${date ?? ""}`;
      if (o.timeOfDay) href += `&time=${o.timeOfDay.slice(0, 5)}`;
      return href;
    }
    case "project":
      return o.projectId ? `/projects/${o.projectId}` : "/projects";
    case "workout":
      return "/fitness#plans";
    case "review":
      return o.tagId ? `/flashcards/review?tag=${o.tagId}` : "/flashcards/review";
    case "note":
      return "/notes";
    case "meal":
      return date ? `/nutrition?date=${date}` : "/nutrition";
    case "cook":
      return o.recipeId ? `/nutrition/recipes/${o.recipeId}/cook` : "/nutrition/plan";
    default:
      return editLink(scheduleId);
  }
}
