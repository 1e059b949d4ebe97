import { A } from "@solidjs/router";
import { For, Show, createSignal } from "solid-js";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { useInfiniteList } from "../../lib/core/cache";
import { confirmAction } from "../../lib/core/shell/confirm";
import { openAncestors } from "../explorer/actions";
import { explorer } from "../explorer/explorerState";
import {
  emptyTrash,
  purgeFolder,
  purgeNote,
  restoreFolder,
  restoreNote,
  trashedFolders,
  trashedNotes,
} from "../data";
import type { TrashedFolder, TrashedNote } from "../types";
import { contentsText, deletedText } from "./trashTexts";

/** Trashed folders first, then, once every folder is listed, trashed notes. */
export function TrashPage() {
  const [generation, setGeneration] = createSignal(0);
  const folders = useInfiniteList<number, TrashedFolder>(
    (_g, cursor) => trashedFolders(cursor),
    generation,
  );
  const notes = useInfiniteList<number, TrashedNote>(
    (_g, cursor) => trashedNotes(cursor),
    generation,
  );
  const [error, setError] = createSignal<string | undefined>();
  const [done, setDone] = createSignal<{ text: string; href?: string } | undefined>();
  const [hidden, setHidden] = createSignal<ReadonlySet<string>>(new Set());
  const hide = (id: string) => setHidden((s) => new Set(s).add(id));
  const reload = () => {
    setHidden(new Set<string>());
    setGeneration((g) => g + 1);
  };

  const run = async (prefix: string, action: () => Promise<unknown>) => {
    setError(undefined);
    try {
      await action();
      return true;
    } catch (e) {
      if (!isQuiet(e)) setError(`${prefix}${displayMessage(e)}`);
      return false;
    }
  };

  const shownFolders = () => folders.items().filter((f) => !hidden().has(f.id));
  const shownNotes = () => notes.items().filter((n) => !hidden().has(n.id));
  const allFoldersListed = () => !folders.hasMore() && !folders.pending();
  const isEmpty = () =>
    allFoldersListed() &&
    !notes.pending() &&
    shownFolders().length === 0 &&
    shownNotes().length === 0;

  const restoreF = async (f: TrashedFolder) => {
    if (await run("Could not restore folder: ", () => restoreFolder(f.id))) {
      hide(f.id);
      explorer.highlight(f.id);
      void openAncestors(f.id);
      setDone({ text: `Restored the folder "${f.name}" with what was trashed together with it.` });
    }
  };
  const restoreN = async (n: TrashedNote) => {
    if (await run("Could not restore note: ", () => restoreNote(n.id))) {
      hide(n.id);
      setDone({ text: "Restored", href: `/notes/${n.id}` });
    }
  };
  const purgeF = async (f: TrashedFolder) => {
    const ok = await confirmAction({
      title: `Delete the folder "${f.name}" permanently?`,
      body: `Everything inside it (${contentsText(f.noteCount, f.folderCount)}) goes too. This can't be undone.`,
      confirm: "Delete permanently",
      cancel: "Keep folder",
    });
    if (ok && (await run("Could not delete folder: ", () => purgeFolder(f.id)))) hide(f.id);
  };
  const purgeN = async (n: TrashedNote) => {
    const ok = await confirmAction({
      title: `Delete "${n.title.trim() === "" ? "Untitled" : n.title}" permanently?`,
      body: "This can't be undone.",
      confirm: "Delete permanently",
      cancel: "Keep note",
    });
    if (ok && (await run("Could not delete note: ", () => purgeNote(n.id)))) hide(n.id);
  };
  const empty = async () => {
    const f = shownFolders().length;
    const n = shownNotes().length;
    const more = folders.hasMore() || notes.hasMore() ? " or more" : "";
    const ok = await confirmAction({
      title: "Empty the trash?",
      body: `${f}${more} ${f === 1 ? "folder" : "folders"} and ${n}${more} ${n === 1 ? "note" : "notes"} are deleted permanently. This can't be undone.`,
      confirm: "Empty trash",
      cancel: "Keep them",
    });
    if (ok && (await run("Could not empty the trash: ", () => emptyTrash()))) reload();
  };

  return (
    <div class="notes-page trash-page">
      <h1>Trash</h1>
      <Show when={error()}>
        <p class="field-error" role="alert">
          {error()}
        </p>
      </Show>
      <Show when={done()}>
        {(d) => (
          <p role="status">
            <Show when={d().href} fallback={d().text}>
              <A href={d().href!}>{d().text}</A>
            </Show>
          </p>
        )}
      </Show>
      <Show when={!isEmpty()} fallback={<p>The trash is empty.</p>}>
        <div class="row trash-actions">
          <button type="button" class="button danger" onClick={() => void empty()}>
            Empty trash
          </button>
        </div>
        <Show when={shownFolders().length > 0}>
          <ul class="manage-list trash-list" aria-label="Trashed folders">
            <For each={shownFolders()}>
              {(f) => (
                <li class="manage-row">
                  <div class="trash-info">
                    <span class="trash-name">{f.name}</span>{" "}
                    <span class="trash-meta muted">
                      {deletedText(f.deletedAt)} · {contentsText(f.noteCount, f.folderCount)}
                    </span>
                  </div>
                  <div class="row">
                    <button type="button" class="button small" onClick={() => void restoreF(f)}>
                      Restore
                    </button>
                    <button
                      type="button"
                      class="button small danger-text"
                      onClick={() => void purgeF(f)}
                    >
                      Delete permanently
                    </button>
                  </div>
                </li>
              )}
            </For>
          </ul>
        </Show>
        <Show when={folders.hasMore()}>
          <button type="button" class="button" onClick={() => void folders.loadMore()}>
            More folders
          </button>
        </Show>
        <Show when={allFoldersListed()}>
          <ul class="manage-list trash-list" aria-label="Trashed notes">
            <For each={shownNotes()}>
              {(n) => (
                <li class="manage-row">
                  <div class="trash-info">
                    <span class="trash-name">{n.title.trim() === "" ? "Untitled" : n.title}</span>{" "}
                    <span class="trash-meta muted">
                      {deletedText(n.deletedAt)}
                      {n.folderName ? ` · from ${n.folderName}` : ""}
                    </span>
                  </div>
                  <div class="row">
                    <button type="button" class="button small" onClick={() => void restoreN(n)}>
                      Restore
                    </button>
                    <button
                      type="button"
                      class="button small danger-text"
                      onClick={() => void purgeN(n)}
                    >
                      Delete permanently
                    </button>
                  </div>
                </li>
              )}
            </For>
          </ul>
          <Show when={notes.hasMore()}>
            <button type="button" class="button" onClick={() => void notes.loadMore()}>
              More notes
            </button>
          </Show>
        </Show>
      </Show>
    </div>
  );
}
