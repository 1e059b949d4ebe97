/**
 * The `@` being typed before the caret: at the start or after white space or `(`, then at
 * most 40 characters, not starting with white space, without a line break or `](`.
 */
export function typedMention(
  text: string,
  caret: number,
): { from: number; query: string } | undefined {
  const before = text.slice(0, caret);
  const at = before.lastIndexOf("@");
  if (at < 0) return undefined;
  if (at > 0 && !/[\s(]/.test(before[at - 1]!)) return undefined;
  const query = before.slice(at + 1);
  if (query.length > 40 || /^\s/.test(query) || query.includes("\n") || query.includes("]("))
    return undefined;
  return { from: at, query };
}

/** The kinds an item reference can name. */
export const REFERENCE_KINDS = new Set([
  "project",
  "project_item",
  "note",
  "metric",
  "goal",
  "workout_plan",
  "timer",
  "card",
  "schedule",
]);
