/** The notes records as the service sends them. */

export interface NoteFolder {
  id: string;
  parentId: string | null;
  name: string;
  createdAt: string;
  updatedAt: string;
}

export interface NoteSummary {
  id: string;
  folderId: string | null;
  title: string;
  version: number;
  aliases: string[];
  tags: string[];
  createdAt: string;
  updatedAt: string;
}

export interface Note extends NoteSummary {
  tagColors: (string | null)[];
  body: string;
  deletedAt: string | null;
}

export interface NoteTree {
  folders: NoteFolder[];
  notes: NoteSummary[];
}

export interface TrashedNote {
  id: string;
  title: string;
  deletedAt: string;
  folderName: string | null;
}

export interface TrashedFolder {
  id: string;
  name: string;
  parentId: string | null;
  deletedAt: string;
  noteCount: number;
  folderCount: number;
}

export interface NoteTag {
  id: string;
  name: string;
  color: string | null;
  noteCount: number;
}

export type ChildRow =
  | { kind: "folder"; id: string; name: string; parentId: string | null }
  | { kind: "note"; id: string; title: string; folderId: string | null };

export interface ExpandedEntry {
  folderId: string | null;
  page: { items: ChildRow[]; nextCursor: string | null };
}

export interface Backlinks {
  linked: { noteId: string; title: string; count: number; snippet: string }[];
  unlinked: { noteId: string; title: string; snippet: string }[];
}

export interface OutgoingLink {
  noteId: string;
  title: string;
  heading: string | null;
  blockId: string | null;
  alias: string | null;
  trashed: boolean;
}

export interface Resolved {
  id: string;
  title: string;
  trashed: boolean;
}

export interface SearchHit {
  id: string;
  title: string;
  snippet: string;
}

export interface BlockEntry {
  id: string;
  line: number;
  text: string;
}

export type TreeOrder =
  "name_asc" | "name_desc" | "modified_desc" | "modified_asc" | "created_desc" | "created_asc";

/** The fields the saving pipeline writes. */
export interface FieldSet {
  title?: string;
  body?: string;
  tags?: string[];
  aliases?: string[];
}

export const SAVED_FIELDS = ["title", "body", "tags", "aliases"] as const;
export type SavedField = (typeof SAVED_FIELDS)[number];

/** A note shown as "Untitled" when its title is empty. */
export function shownTitle(title: string): string {
  return title.trim() === "" ? "Untitled" : title;
}
