import { createSignal } from "solid-js";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { showUndo } from "../../lib/core/shell/toasts";
import { downloadFile, openFile } from "../addresses";
import { createFolder, moveItems, renameEntry, restoreItems, trashItems } from "../data";
import type { Moved } from "../moves";
import { emptySelection, type Selection } from "../selection";
import { restoreFailedText, trashedText, uploadsRefused } from "../texts";
import type { FileEntry, ItemRef, StorageUsage } from "../types";
import { enqueueFiles, uploadTree, type TreeFile } from "../uploads/queue";

/** A row's key: kind and id, since a file and a folder are different things. */
export const keyOf = (e: Pick<FileEntry, "kind" | "id">) => `${e.kind}:${e.id}`;

export const refOf = (e: FileEntry): ItemRef => ({ kind: e.kind, id: e.id });
export const movedOf = (e: FileEntry): Moved => ({ kind: e.kind, id: e.id, parentId: e.parentId });

export interface MenuRequest {
  /** The row the menu is for; absent for the empty area's menu. */
  key?: string;
  x: number;
  y: number;
  /** Where focus goes back when the menu closes. */
  returnFocus?: HTMLElement | null;
  /** The menu acts on the ticked rows (a context menu on one of several ticked rows). */
  forSelection?: boolean;
}

/**
 * The state of one explorer page and what its controls do. Action failures go to the one
 * alert line (`error`); nothing here throws at the caller.
 */
export function createExplorer(deps: {
  navigate: (path: string) => void;
  usage: () => StorageUsage | undefined;
}) {
  const [selection, setSelection] = createSignal<Selection>(emptySelection);
  const [focusKey, setFocusKey] = createSignal<string>();
  const [renaming, setRenaming] = createSignal<string>();
  const [error, setError] = createSignal<string>();
  const [moving, setMoving] = createSignal<FileEntry[]>();
  const [menu, setMenu] = createSignal<MenuRequest>();
  /** A folder made here, shown until the listing holds it (it may sort onto a later page). */
  const [created, setCreated] = createSignal<FileEntry>();

  const fail = (verb: string) => (e: unknown) => {
    if (!isQuiet(e)) setError(`Could not ${verb}: ${displayMessage(e)}`);
  };

  async function trash(entries: FileEntry[]): Promise<void> {
    if (entries.length === 0) return;
    const items = entries.map(refOf);
    try {
      await trashItems(items);
    } catch (e) {
      fail("move to the trash")(e);
      return;
    }
    setSelection(emptySelection);
    showUndo(trashedText(entries), () => {
      restoreItems(items).catch((e: unknown) => {
        if (!isQuiet(e)) setError(restoreFailedText(displayMessage(e)));
      });
    });
  }

  async function move(items: ItemRef[], folderId: string | null): Promise<boolean> {
    try {
      await moveItems(
        items.map((i) => ({ kind: i.kind, id: i.id })),
        folderId,
      );
      setSelection(emptySelection);
      return true;
    } catch (e) {
      fail("move")(e);
      return false;
    }
  }

  /** Saves the trimmed name when it changed and is not empty; ends the renaming either way. */
  async function rename(entry: FileEntry, name: string): Promise<void> {
    setRenaming(undefined);
    const trimmed = name.trim();
    if (trimmed === "" || trimmed === entry.name) return;
    try {
      const saved = await renameEntry(refOf(entry), trimmed);
      if (created() && keyOf(created()!) === keyOf(saved)) setCreated(saved);
    } catch (e) {
      fail("rename")(e);
    }
  }

  let creating = false;
  async function newFolder(parentId: string | null): Promise<void> {
    if (creating) return;
    creating = true;
    try {
      const folder = await createFolder("New folder", parentId);
      setCreated(folder);
      setSelection(emptySelection);
      setFocusKey(keyOf(folder));
      setRenaming(keyOf(folder));
    } catch (e) {
      fail("create the folder")(e);
    } finally {
      creating = false;
    }
  }

  function open(entry: FileEntry): void {
    if (entry.kind === "folder") deps.navigate(`/files/${entry.id}`);
    else openFile(entry.id).catch(fail("open the file"));
  }

  function download(entry: FileEntry): void {
    if (entry.kind === "file") downloadFile(entry.id).catch(fail("download the file"));
  }

  /** Queues picked or dropped files into a folder; folders among them go up as a tree. */
  function upload(files: TreeFile[], folderId: string | null): void {
    if (files.length === 0) return;
    if (deps.usage()?.enabled === false) {
      setError(uploadsRefused);
      return;
    }
    if (files.some((f) => f.directories.length > 0)) {
      uploadTree(files, folderId).catch(fail("upload the folder"));
    } else {
      enqueueFiles(
        files.map((f) => f.file),
        folderId,
      );
    }
  }

  /** A new folder leaves the view's state: selection, focus, renaming, menus. */
  function reset(): void {
    setSelection(emptySelection);
    setFocusKey(undefined);
    setRenaming(undefined);
    setMenu(undefined);
    setMoving(undefined);
    setCreated(undefined);
  }

  return {
    selection,
    setSelection,
    focusKey,
    setFocusKey,
    renaming,
    setRenaming,
    error,
    setError,
    moving,
    setMoving,
    menu,
    setMenu,
    created,
    setCreated,
    trash,
    move,
    rename,
    newFolder,
    open,
    download,
    upload,
    reset,
  };
}

export type Explorer = ReturnType<typeof createExplorer>;
