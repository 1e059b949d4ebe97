import { insertNote } from "./layout";
import { focusedGroup } from "./tree";
import { CLOSED_MAX, type ClosedTab, type Layout } from "./types";

/** Pushes closed tabs, newest first; an older entry of the same note is replaced. */
export function pushClosed(stack: readonly ClosedTab[], closed: readonly ClosedTab[]): ClosedTab[] {
  let next = stack.slice();
  for (const c of closed) next = [c, ...next.filter((e) => e.noteId !== c.noteId)];
  return next.slice(0, CLOSED_MAX);
}

/**
 * "Reopen closed tab": the newest entry whose note still exists and is not open in the focused
 * group goes back at its old index (or the end); it and the entries before it leave the stack.
 */
export function reopenClosed(
  layout: Layout,
  stack: readonly ClosedTab[],
  exists: (noteId: string) => boolean,
): { layout: Layout; stack: ClosedTab[] } | undefined {
  const g = focusedGroup(layout);
  const at = stack.findIndex((e) => exists(e.noteId) && !g.tabs.includes(e.noteId));
  if (at < 0) return undefined;
  const entry = stack[at]!;
  const index = Math.min(entry.index, g.tabs.length);
  return {
    layout: insertNote(layout, g.id, entry.noteId, index).layout,
    stack: stack.slice(at + 1),
  };
}
