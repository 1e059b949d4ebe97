import { collectAllPages, expandedListing, mutation, query, revalidate } from "../lib/core/cache";
import type { Page } from "../lib/core/records/pages";
import { filesApi } from "./api";
import type {
  FileEntry,
  Folder,
  ItemRef,
  ListingArgs,
  StorageUsage,
  TrashedFile,
  TrashedFolder,
} from "./types";

/** The files area's query keys, cached queries and mutations. */

/** The query keys: the upload queue invalidates these when uploads finish. */
export const filesKeys = {
  list: "files:list",
  folders: "files:folders",
  storage: "files:storage",
  trash: "files:trash",
} as const;

export const PAGE_LIMIT = 100;

type FolderArgs = Omit<ListingArgs, "q">;

const folderQuery = (args: FolderArgs, cursor?: string) => ({
  folderId: args.folderId ?? undefined,
  sort: args.sort,
  direction: args.direction,
  cursor,
  limit: PAGE_LIMIT,
});

/** Folder pages: first pages through the expanded listing (kept 120 s), later ones plain. */
export const folderListing = expandedListing<FolderArgs, FileEntry>({
  loadPage: (args, cursor) => filesApi.list({ query: folderQuery(args, cursor) }),
  expand: (args) => {
    const { cursor: _none, ...q } = folderQuery(args);
    return filesApi.expanded({ query: q });
  },
  reExpand: () => true,
});

const folderArgsOf = (a: ListingArgs): FolderArgs => ({
  folderId: a.folderId,
  sort: a.sort,
  direction: a.direction,
});

/** One page of a listing: a folder's, or with search text the search over all folders. */
export function loadListingPage(args: ListingArgs, cursor?: string): Promise<Page<FileEntry>> {
  if (args.q === "") return folderListing.read(folderArgsOf(args), cursor);
  return filesApi.list({
    query: { q: args.q, sort: args.sort, direction: args.direction, cursor, limit: PAGE_LIMIT },
  });
}

/** Starts loading a folder's first page ahead of opening it. */
export function prefetchFolder(args: ListingArgs): void {
  folderListing.prefetch(folderArgsOf(args));
}

export const listingFirstPage = query(
  (args: ListingArgs): Promise<Page<FileEntry>> => loadListingPage(args),
  filesKeys.list,
);

export const allFolders = query(
  (): Promise<Folder[]> =>
    collectAllPages((cursor, limit) => filesApi.folders({ query: { cursor, limit } })),
  filesKeys.folders,
);

export const storageUsage = query((): Promise<StorageUsage> => filesApi.usage(), filesKeys.storage);

/** Both trash lists under one key; the list named first keeps their cache entries apart. */
const trashPage = query(
  (list: "files" | "folders", cursor: string | undefined): Promise<Page<unknown>> =>
    list === "files"
      ? filesApi.trashedFiles({ query: { cursor, limit: PAGE_LIMIT } })
      : filesApi.trashedFolders({ query: { cursor, limit: PAGE_LIMIT } }),
  filesKeys.trash,
);

export const trashedFilesPage = (cursor: string | undefined) =>
  trashPage("files", cursor) as Promise<Page<TrashedFile>>;

export const trashedFoldersPage = (cursor: string | undefined) =>
  trashPage("folders", cursor) as Promise<Page<TrashedFolder>>;

/* Invalidation ------------------------------------------------------------------------------ */

const listeners = new Set<() => void>();

/** Calls back whenever the listings are invalidated (so paged views drop their later pages). */
export function onListingsInvalidated(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Drops the expanded listings and tells the paged views to drop their later pages. */
function dropListings(): void {
  folderListing.clear();
  listeners.forEach((l) => l());
}

/** Reloads the folder listings, the folder tree and the storage line, dropping prefetched first pages. */
export function invalidateFileListings(): Promise<void> {
  dropListings();
  return revalidate([filesKeys.list, filesKeys.folders, filesKeys.storage]);
}

const treeChange = [filesKeys.list, filesKeys.folders, filesKeys.storage, filesKeys.trash];
const purgeChange = [filesKeys.trash, filesKeys.storage];

/** A change of the tree: clears the expanded listings before the keys are revalidated. */
function treeMutation<A extends unknown[], R>(fn: (...args: A) => Promise<R>) {
  return mutation(async (...args: A) => {
    const r = await fn(...args);
    dropListings();
    return r;
  }, treeChange);
}

/* Mutations ------------------------------------------------------------------------------- */

export const createFolder = treeMutation((name: string, parentId: string | null) =>
  filesApi.createFolder({ body: parentId ? { name, parentId } : { name } }),
);

export const renameEntry = treeMutation((item: ItemRef, name: string): Promise<FileEntry> =>
  item.kind === "folder"
    ? filesApi.renameFolder({ path: { folderId: item.id }, body: { name } })
    : filesApi.renameFile({ path: { fileId: item.id }, body: { name } }),
);

export const moveItems = treeMutation((items: ItemRef[], folderId: string | null) =>
  filesApi.move({ body: folderId ? { items, folderId } : { items } }),
);

export const trashItems = treeMutation((items: ItemRef[]) => filesApi.trash({ body: { items } }));

export const restoreItems = treeMutation((items: ItemRef[]) =>
  filesApi.restoreItems({ body: { items } }),
);

export const restoreFile = treeMutation((fileId: string) =>
  filesApi.restoreFile({ path: { fileId } }),
);

export const restoreFolder = treeMutation((folderId: string) =>
  filesApi.restoreFolder({ path: { folderId } }),
);

export const purgeFile = mutation(
  (fileId: string) => filesApi.purgeFile({ path: { fileId } }),
  purgeChange,
);

export const purgeFolder = mutation(
  (folderId: string) => filesApi.purgeFolder({ path: { folderId } }),
  purgeChange,
);

export const emptyTrash = mutation(() => filesApi.emptyTrash(), purgeChange);
