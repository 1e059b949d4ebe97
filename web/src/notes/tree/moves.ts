import type { NoteFolder } from "../types";

/** Which moves in the folder tree are real moves, for drops and the "Move to" menu. */

export const NOTE_DRAG_TYPE = "application/x-quorvantis-note";

export type Dragged =
  | { kind: "note"; id: string; folderId: string | null }
  | { kind: "folder"; id: string; parentId: string | null };

/** Folder id to parent id. */
export type ParentMap = ReadonlyMap<string, string | null>;

export function parentMapOf(folders: readonly Pick<NoteFolder, "id" | "parentId">[]): ParentMap {
  return new Map(folders.map((f) => [f.id, f.parentId]));
}

/** Whether `folderId` is `ancestorId` or lies somewhere inside it. */
export function isWithin(folderId: string | null, ancestorId: string, parents: ParentMap): boolean {
  const seen = new Set<string>();
  for (let at = folderId; at !== null && at !== undefined; at = parents.get(at) ?? null) {
    if (at === ancestorId) return true;
    if (seen.has(at)) return false;
    seen.add(at);
  }
  return false;
}

/**
 * A drop on a folder (or on the top level, null) is accepted only when it moves something: a
 * note to another folder, or a folder to another parent that is neither itself nor inside it.
 */
export function acceptsDrop(dragged: Dragged, target: string | null, parents: ParentMap): boolean {
  if (dragged.kind === "note") return target !== dragged.folderId;
  if (target === dragged.parentId) return false;
  return target === null || !isWithin(target, dragged.id, parents);
}

export interface MoveTarget {
  folderId: string | null;
  label: string;
}

/** The "Move to" menu: the top level and every folder the item may move to, by name. */
export function moveTargets(dragged: Dragged, folders: readonly NoteFolder[]): MoveTarget[] {
  const parents = parentMapOf(folders);
  const list: MoveTarget[] = [];
  if (acceptsDrop(dragged, null, parents))
    list.push({ folderId: null, label: "Move to top level" });
  const sorted = [...folders].sort((a, b) => a.name.localeCompare(b.name));
  for (const f of sorted)
    if (acceptsDrop(dragged, f.id, parents))
      list.push({ folderId: f.id, label: `Move to ${f.name}` });
  return list;
}

/** The folder and everything below it, for dropping rows optimistically on trash. */
export function descendantsOf(folderId: string, parents: ParentMap): Set<string> {
  const out = new Set<string>([folderId]);
  for (const id of parents.keys()) if (isWithin(id, folderId, parents)) out.add(id);
  return out;
}

/** Reads what a drag carries. */
export function draggedFrom(data: Pick<DataTransfer, "getData" | "types">): string | undefined {
  const id = data.types.includes(NOTE_DRAG_TYPE)
    ? data.getData(NOTE_DRAG_TYPE)
    : data.getData("text/plain");
  return id || undefined;
}
