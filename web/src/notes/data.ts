import { ApiRequestError, orUndefinedIfNotFound } from "../lib/core/api/errors";
import {
  debounce,
  expandedListing,
  memoWithExpiry,
  mutation,
  query,
  revalidate,
} from "../lib/core/cache";
import { outlineOf, type Heading } from "./outline";
import type { Page } from "../lib/core/records/pages";
import { foldersApi, notesApi, tagsApi } from "./api";
import { createNoteCaches } from "./caches";
import { linkUnlinkedMention } from "./mentions";
import { createResolver } from "./resolver";
import type { SendResult } from "./saving/autosave";
import { sendResultOf } from "./saving/sendResult";
import { checkTreeSize } from "./tree/size";
import { createRegistry } from "./saving/registry";
import { createUnsavedStore } from "./saving/unsavedStore";
import type {
  BlockEntry,
  ChildRow,
  FieldSet,
  Note,
  NoteFolder,
  NoteTag,
  NoteTree,
  TreeOrder,
  TrashedFolder,
  TrashedNote,
} from "./types";

/** The notes area's query keys, cached queries and mutations. */

export const keys = {
  tree: "notes:tree",
  children: "notes:tree:children",
  note: "notes:note",
  tags: "notes:tags",
  trash: "notes:trash",
  folderTrash: "notes:folder-trash",
  backlinks: "notes:backlinks",
  links: "notes:links",
  graph: "notes:graph",
  search: "search:notes",
} as const;

const linkViews = [keys.backlinks, keys.links, keys.graph];

export const PAGE_LIMIT = 100;

export const caches = createNoteCaches();
export const resolver = createResolver(async (ids) => notesApi.resolve({ body: { ids } }));

export interface ListingArgs {
  folderId: string | null;
  order: TreeOrder;
  foldersFirst: boolean;
}

/** Explorer pages: first pages come through the expanded listing (kept 120 s), later ones plain. */
export const listing = expandedListing<ListingArgs, ChildRow>({
  loadPage: (args, cursor) =>
    notesApi.children({
      query: {
        folderId: args.folderId ?? undefined,
        order: args.order,
        foldersFirst: args.foldersFirst,
        cursor,
        limit: PAGE_LIMIT,
      },
    }),
  expand: (args) =>
    notesApi.expanded({
      query: {
        folderId: args.folderId ?? undefined,
        order: args.order,
        foldersFirst: args.foldersFirst,
        limit: PAGE_LIMIT,
      },
    }),
  reExpand: (args) => args.folderId === null,
});

/** Revalidates keys; anything that covers the tree drops the explorer's cached pages too. */
export async function invalidate(list: readonly string[], resolverToo = false): Promise<void> {
  if (list.includes(keys.tree)) listing.clear();
  if (resolverToo) resolver.invalidate();
  await revalidate(list);
}

export const noteTree = query(async () => checkTreeSize(await notesApi.tree()), keys.tree);

export const childrenPage = query(
  (args: ListingArgs, cursor?: string): Promise<Page<ChildRow>> => listing.read(args, cursor),
  keys.children,
);

/** When each note object was read from the service (query answers can be served much later). */
const readAt = new WeakMap<Note, number>();

/** How long ago a note object was read; Infinity for one this module did not read. */
export function ageOf(note: Note): number {
  const at = readAt.get(note);
  return at === undefined ? Infinity : Date.now() - at;
}

/** A note, or undefined when it does not exist or is in the trash. */
export const noteById = query(async (noteId: string): Promise<Note | undefined> => {
  const note = await orUndefinedIfNotFound(notesApi.get({ path: { noteId } }));
  if (!note) return undefined;
  readAt.set(note, Date.now());
  caches.remember(note);
  return note.deletedAt ? undefined : note;
}, keys.note);

/**
 * The newest copy of a note this client knows: a cached query answer may predate a save this
 * client made since (a page left and reached again with Back), so the note as last saved or
 * read wins when its version is higher.
 */
export function newestNote(note: Note): Note {
  const known = caches.note(note.id);
  return known && known.version > note.version && !known.deletedAt ? known : note;
}

/** Reads a note again for an open pane, leaving the cached queries alone. */
export async function rereadNote(noteId: string): Promise<Note> {
  const note = await notesApi.get({ path: { noteId } });
  caches.remember(note);
  return note;
}

export async function fetchLatestNote(noteId: string): Promise<Note> {
  const note = await notesApi.get({ path: { noteId } });
  caches.remember(note);
  void invalidate([keys.tree, keys.note]);
  return note;
}

export const noteTags = query(
  (q: string | undefined, cursor: string | undefined, limit: number): Promise<Page<NoteTag>> =>
    tagsApi.list({ query: { q: q || undefined, cursor, limit } }),
  keys.tags,
);

export const trashedNotes = query(
  (cursor: string | undefined): Promise<Page<TrashedNote>> =>
    notesApi.trashList({ query: { cursor, limit: 50 } }),
  keys.trash,
);

export const trashedFolders = query(
  (cursor: string | undefined): Promise<Page<TrashedFolder>> =>
    foldersApi.trashList({ query: { cursor, limit: 50 } }),
  keys.folderTrash,
);

export const noteSearch = query(
  (q: string) => notesApi.search({ query: { q, limit: 30 } }),
  keys.search,
);

export const backlinks = query(
  (noteId: string) => notesApi.backlinks({ path: { noteId } }),
  keys.backlinks,
);

export const outgoingLinks = query(
  (noteId: string) => notesApi.links({ path: { noteId } }),
  keys.links,
);

const blockCache = memoWithExpiry<BlockEntry[]>(100, 5000);
const outlineCache = memoWithExpiry<Heading[]>(100, 5000);

/** A note's blocks, kept 5 seconds. */
export function noteBlocks(noteId: string): Promise<BlockEntry[]> {
  return blockCache.read(noteId.toLowerCase(), () => notesApi.blocks({ path: { noteId } }));
}

/** A note's headings: from a recently seen body, else read and kept 5 seconds. */
export function noteOutline(noteId: string): Promise<Heading[]> {
  const known = caches.note(noteId);
  if (known) return Promise.resolve(outlineOf(known.body));
  return outlineCache.read(noteId.toLowerCase(), async () =>
    outlineOf((await notesApi.get({ path: { noteId } })).body),
  );
}

/* Mutations ------------------------------------------------------------------------------ */

export const createNote = mutation(
  (input: { folderId: string | null; title?: string; templateId?: string }) =>
    notesApi.create({ body: input }),
  [keys.tree, keys.tags],
);

export const createFolder = mutation(
  (parentId: string | null, name: string) => foldersApi.create({ body: { name, parentId } }),
  [keys.tree],
);

export const renameFolder = mutation(
  (folderId: string, name: string) => foldersApi.rename({ path: { folderId }, body: { name } }),
  [keys.tree],
);

export const moveFolder = mutation(
  (folderId: string, parentId: string | null) =>
    foldersApi.move({ path: { folderId }, body: { parentId } }),
  [keys.tree],
);

const trashKeys = [keys.tree, keys.note, keys.tags, keys.trash, ...linkViews, keys.search];
const restoreKeys = [...trashKeys, keys.folderTrash];

async function withResolver<T>(p: Promise<T>, list: readonly string[]): Promise<T> {
  const r = await p;
  await invalidate(list, true);
  return r;
}

export const trashNote = (noteId: string) =>
  withResolver(notesApi.trash({ path: { noteId } }), trashKeys);
export const trashFolder = (folderId: string) =>
  withResolver(foldersApi.trash({ path: { folderId } }), [...trashKeys, keys.folderTrash]);
export const restoreNote = (noteId: string) =>
  withResolver(notesApi.restore({ path: { noteId } }), restoreKeys);
export const restoreFolder = (folderId: string) =>
  withResolver(foldersApi.restore({ path: { folderId } }), restoreKeys);

const purgeKeys = [keys.trash, keys.folderTrash, keys.tags, ...linkViews];
export const purgeNote = (noteId: string) =>
  withResolver(notesApi.purge({ path: { noteId } }), purgeKeys);
export const purgeFolder = (folderId: string) =>
  withResolver(foldersApi.purge({ path: { folderId } }), purgeKeys);
export const emptyTrash = () => withResolver(notesApi.emptyTrash(), [...purgeKeys, keys.tree]);

export const createTag = mutation(
  (name: string, color: string | null) => tagsApi.create({ body: { name, color } }),
  [keys.tags],
);

const tagChangeKeys = [keys.tags, keys.tree, keys.note, keys.graph, keys.search];
export const updateTag = mutation(
  (tagId: string, change: { name?: string; color?: string | null }) =>
    tagsApi.update({ path: { tagId }, body: change }),
  tagChangeKeys,
);
export const deleteTag = mutation(
  (tagId: string) => tagsApi.remove({ path: { tagId } }),
  tagChangeKeys,
);

/**
 * A field change outside the editor (rename, move). It is based on the larger of the given and
 * the cached version; a version conflict is retried once with the current version unless the
 * change touches the body.
 */
export async function updateNoteFields(
  noteId: string,
  version: number,
  change: FieldSet & { folderId?: string | null },
): Promise<Note> {
  const send = (v: number) =>
    notesApi.update({ path: { noteId }, body: { ...change, version: v } });
  const base = Math.max(version, caches.knownVersion(noteId) ?? 0);
  let note: Note;
  try {
    note = await send(base);
  } catch (e) {
    const current = e instanceof ApiRequestError ? e.currentVersion : undefined;
    if (
      !(e instanceof ApiRequestError) ||
      e.code !== "version_conflict" ||
      current === undefined ||
      change.body !== undefined
    )
      throw e;
    note = await send(current);
  }
  caches.rememberWrite(note, change.body !== undefined);
  await invalidate([keys.tree, keys.tags, keys.note, ...linkViews, keys.search]);
  return note;
}

/** The "Link" action of an unlinked mention: false when the mention is gone. */
export async function linkMention(
  sourceId: string,
  target: { id: string; title: string; aliases: readonly string[] },
): Promise<boolean> {
  const source = await notesApi.get({ path: { noteId: sourceId } });
  const body = linkUnlinkedMention(source.body, target);
  if (body === undefined) {
    await invalidate(linkViews);
    return false;
  }
  const note = await notesApi.update({
    path: { noteId: sourceId },
    body: { body, version: source.version },
  });
  caches.rememberWrite(note, true);
  await invalidate([keys.tree, keys.note, ...linkViews, keys.search]);
  return true;
}

/** Replaces text in a note no editor holds: re-read and retry on conflicts, 3 attempts. */
export async function replaceInStoredNote(
  noteId: string,
  oldText: string,
  newText: string,
): Promise<boolean> {
  for (let attempt = 0; attempt < 3; attempt++) {
    const note = await notesApi.get({ path: { noteId } });
    const at = note.body.indexOf(oldText);
    if (at < 0) return false;
    const body = note.body.slice(0, at) + newText + note.body.slice(at + oldText.length);
    try {
      const saved = await notesApi.update({
        path: { noteId },
        body: { body, version: note.version },
      });
      caches.rememberWrite(saved, true);
      return true;
    } catch (e) {
      if (!(e instanceof ApiRequestError) || e.code !== "version_conflict") throw e;
    }
  }
  return false;
}

/* Saving ---------------------------------------------------------------------------------- */

const treeAfterBodySave = debounce(() => void invalidate([keys.tree]), 5000);
const linkViewsAfterSave = debounce(() => void invalidate(linkViews), 800);

/** The autosave's request: PATCH with the fields and version, keepalive when asked. */
export async function sendNoteFields(
  noteId: string,
  fields: FieldSet,
  version: number,
  keepalive: boolean,
): Promise<SendResult> {
  let note: Note;
  try {
    note = await notesApi.update({ path: { noteId }, body: { ...fields, version }, keepalive });
  } catch (e) {
    return sendResultOf(e);
  }
  caches.remember(note);
  const others = Object.keys(fields).filter((k) => k !== "body");
  if (others.length > 0)
    void invalidate(fields.tags !== undefined ? [keys.tree, keys.tags] : [keys.tree]);
  else treeAfterBodySave();
  linkViewsAfterSave();
  return { kind: "saved", note };
}

export const unsavedStore = createUnsavedStore();

let registryCreated: ReturnType<typeof createRegistry> | undefined;

/** The workspace's one registry of note autosaves. */
export function noteRegistry() {
  registryCreated ??= createRegistry({
    send: sendNoteFields,
    store: unsavedStore,
    knownWrite: (id) => caches.ownWrite(id),
    knownBodyWrite: (id) => caches.bodyWrite(id),
    onSaved: (note) => caches.remember(note),
  });
  return registryCreated;
}

export type { NoteFolder };
