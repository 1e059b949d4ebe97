import { ApiRequestError, displayMessage, isQuiet } from "../../lib/core/api/errors";
import { showUndo } from "../../lib/core/shell/toasts";
import {
  caches,
  createFolder,
  createNote,
  moveFolder,
  noteTree,
  noteRegistry,
  renameFolder,
  restoreFolder,
  restoreNote,
  trashFolder,
  trashNote,
  updateNoteFields,
} from "../data";
import { parentMapOf, type Dragged } from "../tree/moves";
import type { ChildRow, NoteTree } from "../types";
import { explorer } from "./explorerState";
import { closeNotes, reopenTabs } from "../tabs/store";
import type { ClosedTab } from "../tabs/types";

/** What the explorer's rows and menus do; failures go to the explorer's toast. */

type Navigate = (path: string, options?: { state?: unknown }) => void;

function failed(prefix: string, e: unknown): void {
  if (!isQuiet(e)) explorer.say(`${prefix}${displayMessage(e)}`);
}

let creatingFolder = false;

export async function newNote(
  navigate: Navigate,
  folderId: string | null,
  templateId?: string,
): Promise<void> {
  try {
    const note = await createNote({ folderId, templateId });
    if (folderId) explorer.setOpen(folderId, true);
    navigate(`/notes/${note.id}`, { state: { focusTitle: true } });
  } catch (e) {
    failed("Could not create note: ", e);
  }
}

export async function newFolder(parentId: string | null): Promise<void> {
  if (creatingFolder) return;
  creatingFolder = true;
  try {
    // The service picks a free name among the siblings ("New folder 2" and so on).
    const folder = await createFolder(parentId, "New folder");
    if (parentId) explorer.setOpen(parentId, true);
    explorer.edit({ kind: "folder", id: folder.id, name: folder.name, parentId: folder.parentId });
    explorer.startRename(folder.id);
  } catch (e) {
    failed("Could not create folder: ", e);
  } finally {
    creatingFolder = false;
  }
}

/** Renames a row; the message to show under the row when the name is taken. */
export async function renameRow(
  row: ChildRow,
  typed: string,
  tree: NoteTree | undefined,
): Promise<string | undefined> {
  const name = typed.trim();
  const current = row.kind === "folder" ? row.name : row.title;
  if (name === current || name === "") {
    explorer.startRename(undefined);
    return undefined;
  }
  const before = row;
  explorer.edit(row.kind === "folder" ? { ...row, name } : { ...row, title: name });
  try {
    if (row.kind === "folder") await renameFolder(row.id, name);
    else {
      const version = tree?.notes.find((n) => n.id === row.id)?.version ?? 0;
      await updateNoteFields(row.id, version, { title: name });
    }
    explorer.startRename(undefined);
    return undefined;
  } catch (e) {
    explorer.edit(before);
    if (e instanceof ApiRequestError && e.code === "conflict") {
      return row.kind === "folder"
        ? `A folder named “${name}” already exists. Pick another name.`
        : `A note named “${name}” already exists. Pick another title.`;
    }
    explorer.startRename(undefined);
    failed("Could not rename: ", e);
    return undefined;
  }
}

export async function moveRow(
  dragged: Dragged,
  target: string | null,
  row: ChildRow,
  tree: NoteTree | undefined,
): Promise<void> {
  const moved: ChildRow =
    row.kind === "folder" ? { ...row, parentId: target } : { ...row, folderId: target };
  explorer.edit(moved);
  try {
    if (dragged.kind === "folder") await moveFolder(dragged.id, target);
    else {
      const version = tree?.notes.find((n) => n.id === dragged.id)?.version ?? 0;
      await updateNoteFields(dragged.id, version, { folderId: target });
    }
  } catch (e) {
    explorer.edit(row);
    failed("Could not move: ", e);
  }
}

/** Moves a row to the trash with the undo toast. */
export async function trashRow(
  row: ChildRow,
  navigate: Navigate,
  openNoteId: string | undefined,
): Promise<void> {
  explorer.edit(row, true);
  let closed: ClosedTab[] = [];
  const wasOpen = row.kind === "note" && openNoteId === row.id;
  try {
    if (row.kind === "folder") await trashFolder(row.id);
    else {
      // Whatever the open editor still holds goes out first.
      await noteRegistry().autosaveOf(row.id)?.flush();
      await trashNote(row.id);
      closed = closeNotes([row.id]);
      // With no tab left the address follows the layout; a note page without tabs clears.
      if (wasOpen && closed.length === 0) navigate("/notes");
    }
  } catch (e) {
    explorer.edit(row);
    failed(row.kind === "folder" ? "Could not delete folder: " : "Could not delete note: ", e);
    return;
  }
  const text =
    row.kind === "folder"
      ? `Moved folder "${row.name}" to the trash.`
      : `Moved "${row.title.trim() === "" ? "Untitled" : row.title}" to the trash.`;
  showUndo(text, () => {
    void (async () => {
      try {
        if (row.kind === "folder") {
          await restoreFolder(row.id);
          explorer.highlight(row.id);
          void openAncestors(row.id);
        } else {
          await restoreNote(row.id);
          if (closed.length > 0) reopenTabs(closed);
          else if (wasOpen) navigate(`/notes/${row.id}`);
        }
        explorer.forget(row.id);
      } catch (e) {
        failed(
          row.kind === "folder" ? "Could not restore folder: " : "Could not restore note: ",
          e,
        );
      }
    })();
  });
}

/** Versions the explorer knows, for the rename of a note that is open. */
export function knownNoteVersion(noteId: string, tree: NoteTree | undefined): number {
  return Math.max(
    tree?.notes.find((n) => n.id === noteId)?.version ?? 0,
    caches.knownVersion(noteId) ?? 0,
  );
}

/** Opens every folder above a restored folder, so that it shows. */
export async function openAncestors(folderId: string): Promise<void> {
  try {
    const parents = parentMapOf((await noteTree()).folders);
    const seen = new Set<string>();
    for (
      let at = parents.get(folderId) ?? null;
      at !== null && !seen.has(at);
      at = parents.get(at) ?? null
    ) {
      seen.add(at);
      explorer.setOpen(at, true);
    }
  } catch {
    /* the tree shows its own loading error */
  }
}
