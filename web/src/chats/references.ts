/**
 * References written in message text as `[@Label](quorvantis:kind/id)` (a project card:
 * `quorvantis:project_item/id/projectId`). The markdown renderer drops links of that scheme,
 * so they are turned into in-app paths first; an unknown kind keeps its label as text.
 */

const UUID = "[0-9a-fA-F-]{36}";
const REFERENCE = new RegExp(
  `\\[([^\\]\\n]*)\\]\\(quorvantis:([a-z_]+)\\/(${UUID})(?:\\/(${UUID}))?\\)`,
  "g",
);

export function referencePath(kind: string, id: string, projectId?: string): string | undefined {
  switch (kind) {
    case "project":
      return `/projects/${id}`;
    case "project_item":
      return projectId ? `/projects/${projectId}/items/${id}` : undefined;
    case "note":
      return `/notes/${id}`;
    case "metric":
      return `/metrics/${id}`;
    case "goal":
      return `/goals/${id}`;
    case "workout_plan":
      return `/fitness/plans/${id}/edit`;
    case "timer":
      return `/timers/${id}/edit`;
    case "card":
      return `/flashcards/${id}/edit`;
    case "schedule":
      return `/schedule/${id}/edit`;
    default:
      return undefined;
  }
}

/** The text with every reference link pointing at its item's page. */
export function withReferencePaths(text: string): string {
  return text.replace(
    REFERENCE,
    (_all, label: string, kind: string, id: string, extra?: string) => {
      const path = referencePath(kind, id, extra);
      return path ? `[${label}](${path})` : label;
    },
  );
}

/** The text with references written as `@Label` (copying, editing). */
export function withPlainReferences(text: string): string {
  return text.replace(REFERENCE, (_all, label: string) => label);
}

/** A reference to one item, its label cleaned as the service expects. */
export function referenceOf(label: string, kind: string, id: string, projectId?: string): string {
  const clean =
    label
      .replace(/[[\]\r\n]/g, " ")
      .replace(/\s+/g, " ")
      .trim() || "Untitled";
  const target = projectId ? `${kind}/${id}/${projectId}` : `${kind}/${id}`;
  return `[@${clean.slice(0, 200)}](quorvantis:${target})`;
}
