import type { Folder, ItemRef } from "./types";

/** Which moves are allowed, and the folder tree the move dialog offers. */

/** An entry that may be moved, with the folder it is in now. */
export interface Moved extends ItemRef {
  parentId: string | null;
}

export type ParentMap = ReadonlyMap<string, string | null>;

export function parentMapOf(folders: readonly Folder[]): ParentMap {
  return new Map(folders.map((f) => [f.id, f.parentId]));
}

/** Whether `folderId` is `ancestorId` or lies anywhere below it. */
export function isWithin(folderId: string | null, ancestorId: string, parents: ParentMap): boolean {
  const seen = new Set<string>();
  for (let at = folderId; at !== null && !seen.has(at); at = parents.get(at) ?? null) {
    if (at === ancestorId) return true;
    seen.add(at);
  }
  return false;
}

/**
 * A move is allowed when there is something to move, not everything is in the destination
 * already, and no folder would go into itself or one of its own subfolders.
 */
export function canMove(
  items: readonly Moved[],
  destination: string | null,
  parents: ParentMap,
): boolean {
  if (items.length === 0) return false;
  if (items.every((i) => i.parentId === destination)) return false;
  return !items.some((i) => i.kind === "folder" && isWithin(destination, i.id, parents));
}

const byName = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

export function compareNames(a: string, b: string): number {
  return byName.compare(a, b);
}

export interface Destination {
  folderId: string | null;
  name: string;
  /** 0 for "My files", 1 for top-level folders, and so on. */
  depth: number;
  disabled: boolean;
}

/**
 * "My files" then the folder tree depth first, each level sorted by name (numbers by value,
 * case ignored); destinations the move cannot go to are disabled. Folders whose parent is not
 * listed are shown at the top level.
 */
export function moveDestinations(
  folders: readonly Folder[],
  items: readonly Moved[],
): Destination[] {
  const parents = parentMapOf(folders);
  const children = new Map<string | null, Folder[]>();
  for (const f of folders) {
    const parent = f.parentId !== null && parents.has(f.parentId) ? f.parentId : null;
    const list = children.get(parent) ?? [];
    list.push(f);
    children.set(parent, list);
  }
  for (const list of children.values()) list.sort((a, b) => compareNames(a.name, b.name));
  const out: Destination[] = [
    { folderId: null, name: "My files", depth: 0, disabled: !canMove(items, null, parents) },
  ];
  const seen = new Set<string>();
  const walk = (parent: string | null, depth: number) => {
    for (const f of children.get(parent) ?? []) {
      if (seen.has(f.id)) continue;
      seen.add(f.id);
      out.push({ folderId: f.id, name: f.name, depth, disabled: !canMove(items, f.id, parents) });
      walk(f.id, depth + 1);
    }
  };
  walk(null, 1);
  return out;
}

/** The folders from the top down to the given one (included); empty at the top. */
export function folderPath(folderId: string | null, folders: readonly Folder[]): Folder[] {
  const byId = new Map(folders.map((f) => [f.id, f]));
  const path: Folder[] = [];
  const seen = new Set<string>();
  for (let at = folderId; at !== null && !seen.has(at);) {
    const f = byId.get(at);
    if (!f) break;
    path.unshift(f);
    seen.add(at);
    at = f.parentId;
  }
  return path;
}
