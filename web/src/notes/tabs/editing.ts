import { groupsOf } from "./tree";
import type { Layout } from "./types";

/**
 * The group that edits a note active in several groups: the focused one when it shows the
 * note, else the first in reading order. The others show it read-only. Undefined when no group
 * shows it.
 */
export function editingGroup(layout: Layout, noteId: string): string | undefined {
  const showing = groupsOf(layout.root).filter((g) => g.active === noteId);
  if (showing.some((g) => g.id === layout.focused)) return layout.focused;
  return showing[0]?.id;
}

/** Whether this group shows its active note read-only. */
export function isReadOnlyIn(layout: Layout, groupId: string): boolean {
  const g = groupsOf(layout.root).find((x) => x.id === groupId);
  return !!g?.active && editingGroup(layout, g.active) !== groupId;
}
