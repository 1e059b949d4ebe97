import { createSignal } from "solid-js";
import { NOTE_DRAG_TYPE } from "../tree/moves";

/** A tab being dragged carries its note under this type (and as plain text). */
export const TAB_DRAG_TYPE = "application/x-quorvantis-note-tab";

export interface DraggedTab {
  groupId: string;
  noteId: string;
}

/** What is being dragged over the groups, while a drag runs: a tab or an explorer note. */
const [dragging, setDragging] = createSignal<
  { kind: "tab"; tab: DraggedTab } | { kind: "note"; noteId?: string } | undefined
>();
export { dragging, setDragging };

/** Whether a drag event carries a tab or a note the groups take. */
export function carriesNote(e: DragEvent): boolean {
  const types = e.dataTransfer?.types ?? [];
  return types.includes(TAB_DRAG_TYPE) || types.includes(NOTE_DRAG_TYPE);
}

/** The dropped tab or note, read from the drop event. */
export function droppedItem(
  e: DragEvent,
): { kind: "tab"; tab: DraggedTab } | { kind: "note"; noteId: string } | undefined {
  const d = e.dataTransfer;
  if (!d) return undefined;
  const tab = d.getData(TAB_DRAG_TYPE);
  if (tab) {
    try {
      const t = JSON.parse(tab) as DraggedTab;
      if (typeof t.groupId === "string" && typeof t.noteId === "string")
        return { kind: "tab", tab: t };
    } catch {
      return undefined;
    }
  }
  const note = d.getData(NOTE_DRAG_TYPE);
  return note ? { kind: "note", noteId: note } : undefined;
}
