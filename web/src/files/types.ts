/** The records of the files area as the service sends them. */

export interface FileLink {
  kind: "note" | "chat";
  id: string;
  title?: string;
}

export interface FolderEntry {
  kind: "folder";
  id: string;
  name: string;
  parentId: string | null;
  updatedAt: string;
  itemCount: number;
}

export interface FileRecordEntry {
  kind: "file";
  id: string;
  name: string;
  parentId: string | null;
  updatedAt: string;
  contentType: string;
  size: number;
  links: FileLink[];
}

/** One row of a listing. */
export type FileEntry = FolderEntry | FileRecordEntry;

/** A folder of the folder list. */
export interface Folder {
  id: string;
  name: string;
  parentId: string | null;
}

export interface StorageUsage {
  usedBytes: number;
  trashedBytes: number;
  files: number;
  /** False while uploads cannot be accepted. */
  enabled: boolean;
  maxFileBytes?: number;
  quotaBytes?: number | null;
}

export interface TrashedFile {
  id: string;
  name: string;
  deletedAt: string;
  size: number;
  folderName?: string;
}

export interface TrashedFolder {
  id: string;
  name: string;
  deletedAt: string;
  fileCount: number;
  folderCount: number;
  size: number;
}

/** An entry named by kind and id, as the bulk operations take them. */
export interface ItemRef {
  kind: "file" | "folder";
  id: string;
}

export type SortField = "name" | "updated_at" | "size";
export type SortDirection = "asc" | "desc";

export interface ListingArgs {
  folderId: string | null;
  /** Trimmed search text; "" lists the folder. */
  q: string;
  sort: SortField;
  direction: SortDirection;
}
