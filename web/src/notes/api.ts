import { typed } from "../lib/core/api/operations";
import type { Page } from "../lib/core/records/pages";
import type {
  Backlinks,
  BlockEntry,
  ChildRow,
  ExpandedEntry,
  FieldSet,
  Note,
  NoteFolder,
  NoteTag,
  NoteTree,
  OutgoingLink,
  Resolved,
  SearchHit,
  TrashedFolder,
  TrashedNote,
} from "./types";

/** The notes operations of the service API, with their request and answer types. */
export const notesApi = {
  tree: typed<never, NoteTree>("GET /api/notes/tree"),
  children: typed<never, Page<ChildRow>>("GET /api/notes/children"),
  expanded: typed<never, ExpandedEntry[]>("GET /api/notes/children/expanded"),
  get: typed<never, Note>("GET /api/notes/{noteId}"),
  create: typed<
    {
      folderId?: string | null;
      title?: string;
      body?: string;
      templateId?: string;
      tags?: string[];
      aliases?: string[];
    },
    Note
  >("POST /api/notes"),
  update: typed<FieldSet & { version: number; folderId?: string | null }, Note>(
    "PATCH /api/notes/{noteId}",
  ),
  trash: typed<never, unknown>("DELETE /api/notes/{noteId}"),
  restore: typed<never, Note>("POST /api/notes/{noteId}/restore"),
  purge: typed<never, unknown>("DELETE /api/notes/{noteId}/purge"),
  trashList: typed<never, Page<TrashedNote>>("GET /api/notes/trash"),
  emptyTrash: typed<never, unknown>("DELETE /api/notes/trash"),
  backlinks: typed<never, Backlinks>("GET /api/notes/{noteId}/backlinks"),
  links: typed<never, OutgoingLink[]>("GET /api/notes/{noteId}/links"),
  blocks: typed<never, BlockEntry[]>("GET /api/notes/{noteId}/blocks"),
  resolve: typed<{ ids: string[] }, Resolved[]>("POST /api/notes/resolve"),
  search: typed<never, SearchHit[]>("GET /api/notes/search"),
  graph: typed<never, unknown>("GET /api/notes/graph"),
};

export const foldersApi = {
  create: typed<{ name: string; parentId?: string | null }, NoteFolder>("POST /api/note-folders"),
  rename: typed<{ name: string }, NoteFolder>("PATCH /api/note-folders/{folderId}"),
  move: typed<{ parentId: string | null }, NoteFolder>("POST /api/note-folders/{folderId}/move"),
  trash: typed<never, unknown>("DELETE /api/note-folders/{folderId}"),
  restore: typed<never, NoteFolder>("POST /api/note-folders/{folderId}/restore"),
  purge: typed<never, unknown>("DELETE /api/note-folders/{folderId}/purge"),
  trashList: typed<never, Page<TrashedFolder>>("GET /api/note-folders/trash"),
};

export const tagsApi = {
  list: typed<never, Page<NoteTag>>("GET /api/note-tags"),
  create: typed<{ name: string; color?: string | null }, NoteTag>("POST /api/note-tags"),
  update: typed<{ name?: string; color?: string | null }, NoteTag>("PATCH /api/note-tags/{tagId}"),
  remove: typed<never, unknown>("DELETE /api/note-tags/{tagId}"),
};
