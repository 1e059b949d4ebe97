import { revalidate } from "../lib/core/cache";

/** The files area's query keys: the upload queue invalidates these when uploads finish. */
export const filesKeys = {
  list: "files:list",
  folders: "files:folders",
  storage: "files:storage",
  trash: "files:trash",
} as const;

const expandedCaches = new Set<{ clear(): void }>();

/** Registers a cache of expanded listings that `invalidateFileListings` clears. */
export function registerExpandedCache(cache: { clear(): void }): void {
  expandedCaches.add(cache);
}

/** Reloads the folder listings, the folder tree and the storage line, dropping prefetched first pages. */
export function invalidateFileListings(): Promise<void> {
  for (const c of expandedCaches) c.clear();
  return revalidate([filesKeys.list, filesKeys.folders, filesKeys.storage]);
}
