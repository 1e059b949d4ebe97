import { typed } from "../lib/core/api/operations";
import type { Page } from "../lib/core/records/pages";
import type {
  FileEntry,
  FileRecordEntry,
  Folder,
  FolderEntry,
  ItemRef,
  StorageUsage,
  TrashedFile,
  TrashedFolder,
} from "./types";

/** The files operations of the service API, with their request and answer types. */
export const filesApi = {
  list: typed<never, Page<FileEntry>>("GET /api/files"),
  expanded: typed<never, { folderId: string | null; page: Page<FileEntry> }[]>(
    "GET /api/files/expanded",
  ),
  folders: typed<never, Page<Folder>>("GET /api/files/folders"),
  usage: typed<never, StorageUsage>("GET /api/files/usage"),
  createFolder: typed<{ name: string; parentId?: string }, FolderEntry>("POST /api/files/folders"),
  renameFolder: typed<{ name: string }, FolderEntry>("PATCH /api/files/folders/{folderId}"),
  renameFile: typed<{ name: string }, FileRecordEntry>("PATCH /api/files/{fileId}"),
  move: typed<{ items: ItemRef[]; folderId?: string }, unknown>("POST /api/files/move"),
  trash: typed<{ items: ItemRef[] }, unknown>("POST /api/files/delete"),
  restoreItems: typed<{ items: ItemRef[] }, unknown>("POST /api/files/restore"),
  restoreFile: typed<never, FileRecordEntry & { folderId: string | null }>(
    "POST /api/files/{fileId}/restore",
  ),
  restoreFolder: typed<never, FolderEntry>("POST /api/files/folders/{folderId}/restore"),
  purgeFile: typed<never, unknown>("DELETE /api/files/{fileId}/purge"),
  purgeFolder: typed<never, unknown>("DELETE /api/files/folders/{folderId}/purge"),
  emptyTrash: typed<never, { files: number; folders: number }>("DELETE /api/files/trash"),
  trashedFiles: typed<never, Page<TrashedFile>>("GET /api/files/trash"),
  trashedFolders: typed<never, Page<TrashedFolder>>("GET /api/files/folders/trash"),
  url: typed<never, { url: string; expiresAt?: string }>("GET /api/files/{fileId}/url"),
};
