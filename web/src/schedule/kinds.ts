import type { PlanKind, SubjectIds } from "./types";

/**
 * The plan kinds in the "I plan to" order: label, subject field, plan length and whether the
 * area behind the kind exists yet. A later area switches its kind on here.
 */
export interface KindInfo {
  kind: PlanKind;
  label: string;
  minutes: number;
  subject?: keyof SubjectIds;
  built: boolean;
}

export const kindTable: readonly KindInfo[] = [
  { kind: "metric", label: "Record a metric", minutes: 15, subject: "metricId", built: true },
  { kind: "project", label: "Work on a project", minutes: 60, subject: "projectId", built: false },
  { kind: "workout", label: "Work out", minutes: 60, subject: "planId", built: true },
  { kind: "review", label: "Review flashcards", minutes: 20, subject: "tagId", built: false },
  { kind: "note", label: "Write a note", minutes: 30, subject: "noteFolderId", built: true },
  { kind: "task", label: "Complete a task", minutes: 30, built: true },
  { kind: "meal", label: "Eat a meal", minutes: 30, subject: "recipeId", built: false },
  { kind: "cook", label: "Cook a recipe", minutes: 60, subject: "recipeId", built: false },
];

export const builtKinds = () => kindTable.filter((k) => k.built);

export function kindInfo(kind: string): KindInfo | undefined {
  return kindTable.find((k) => k.kind === kind);
}

export const kindLabel = (kind: string) => kindInfo(kind)?.label ?? kind;
export const planMinutes = (kind: string) => kindInfo(kind)?.minutes ?? 30;

/** The name a schedule gets when the name is left blank. */
export function defaultName(kind: string, subject?: string | null): string {
  const named = !!subject;
  switch (kind) {
    case "metric":
      return named ? `Log ${subject}` : "Log a metric";
    case "project":
      return named ? `Work on ${subject}` : "Work on a project";
    case "meal":
      return named ? subject! : "Eat a meal";
    case "cook":
      return named ? `Cook ${subject}` : "Cook a recipe";
    default:
      return kindLabel(kind);
  }
}
