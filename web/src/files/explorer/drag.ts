import type { Moved } from "../moves";

/**
 * Drags inside the explorer carry FILES_DRAG_TYPE with the dragged entries as JSON. While a
 * drag runs, drop targets cannot read its data, so the entries are also kept here.
 */
export const FILES_DRAG_TYPE = "application/x-quorvantis-files";

let current: Moved[] | undefined;

export function startDrag(e: DragEvent, items: Moved[]): void {
  current = items;
  if (!e.dataTransfer) return;
  e.dataTransfer.effectAllowed = "move";
  e.dataTransfer.setData(FILES_DRAG_TYPE, JSON.stringify(items));
  e.dataTransfer.setData("text/plain", items.map((i) => i.id).join("\n"));
}

export function endDrag(): void {
  current = undefined;
}

/** The entries of the explorer drag under way, if any. */
export function draggedEntries(e: DragEvent): Moved[] | undefined {
  return e.dataTransfer?.types.includes(FILES_DRAG_TYPE) ? current : undefined;
}

/** Whether the drag brings files from the operating system. */
export function bringsFiles(e: DragEvent): boolean {
  const types = e.dataTransfer?.types ?? [];
  return types.includes("Files") && !types.includes(FILES_DRAG_TYPE);
}
