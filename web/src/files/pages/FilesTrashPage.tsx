import { A } from "@solidjs/router";
import { For, Show, createSignal } from "solid-js";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { busyTracker, useInfiniteList } from "../../lib/core/cache";
import { confirmAction } from "../../lib/core/shell/confirm";
import { ShowMoreButton } from "../../ui/ShowMore";
import {
  emptyTrash,
  purgeFile,
  purgeFolder,
  restoreFile,
  restoreFolder,
  trashedFilesPage,
  trashedFoldersPage,
} from "../data";
import {
  deleteFileForeverTexts,
  deleteFolderForeverTexts,
  deletedAtText,
  emptyTrashQuestion,
  restoredFileText,
  restoredFolderText,
  trashedFileSummary,
  trashedFolderSummary,
  type RestoredText,
} from "../texts";
import type { TrashedFile, TrashedFolder } from "../types";
import "../files.css";

/** Trashed folders first, then, once every folder is listed, trashed files. */
export function FilesTrashPage() {
  const [generation, setGeneration] = createSignal(0);
  const folders = useInfiniteList<number, TrashedFolder>(
    (_g, cursor) => trashedFoldersPage(cursor),
    generation,
  );
  const files = useInfiniteList<number, TrashedFile>(
    (_g, cursor) => trashedFilesPage(cursor),
    generation,
  );
  const [error, setError] = createSignal<string>();
  const [done, setDone] = createSignal<RestoredText>();
  const [gone, setGone] = createSignal<ReadonlySet<string>>(new Set());
  const busy = busyTracker();
  const hide = (key: string) => setGone((s) => new Set(s).add(key));

  const shownFolders = () => folders.items().filter((f) => !gone().has(`folder:${f.id}`));
  const shownFiles = () => files.items().filter((f) => !gone().has(`file:${f.id}`));
  const allFoldersListed = () => !folders.hasMore() && !folders.pending() && !folders.error();
  const loaded = () => allFoldersListed() && !files.pending();
  const isEmpty = () =>
    loaded() && !files.hasMore() && shownFolders().length === 0 && shownFiles().length === 0;
  const anything = () => shownFolders().length > 0 || shownFiles().length > 0;

  /** Runs one action at a time; a failure shows "Could not <verb>: …" in the alert line. */
  const run = (key: string, verb: string, action: () => Promise<boolean | void>) =>
    busy.track(key, async () => {
      setError(undefined);
      try {
        await action();
      } catch (e) {
        if (!isQuiet(e)) setError(`Could not ${verb}: ${displayMessage(e)}`);
      }
    });

  const restoreF = (f: TrashedFolder) =>
    run(`folder:${f.id}`, "restore", async () => {
      const r = await restoreFolder(f.id);
      hide(`folder:${f.id}`);
      setDone(restoredFolderText({ id: r.id, name: r.name }));
    });
  const restoreOne = (f: TrashedFile) =>
    run(`file:${f.id}`, "restore", async () => {
      const r = await restoreFile(f.id);
      hide(`file:${f.id}`);
      setDone(restoredFileText({ name: r.name, folderId: r.folderId ?? null }));
    });
  const purgeF = (f: TrashedFolder) =>
    run(`folder:${f.id}`, "delete", async () => {
      if (!(await confirmAction(deleteFolderForeverTexts(f)))) return;
      await purgeFolder(f.id);
      hide(`folder:${f.id}`);
    });
  const purgeOne = (f: TrashedFile) =>
    run(`file:${f.id}`, "delete", async () => {
      if (!(await confirmAction(deleteFileForeverTexts(f)))) return;
      await purgeFile(f.id);
      hide(`file:${f.id}`);
    });
  const empty = () =>
    run("empty", "empty the trash", async () => {
      const texts = emptyTrashQuestion(
        { count: shownFolders().length, more: folders.hasMore() },
        { count: shownFiles().length, more: files.hasMore() },
      );
      if (!(await confirmAction(texts))) return;
      await emptyTrash();
      setDone(undefined);
      setGone(new Set<string>());
      setGeneration((g) => g + 1);
    });

  return (
    <div class="page files-page files-trash">
      <A class="back-link" href="/files">
        Files
      </A>
      <div class="files-header">
        <h1>Trash</h1>
        <Show when={anything()}>
          <button
            type="button"
            class="button danger"
            disabled={busy.isBusy()}
            onClick={() => void empty()}
          >
            Empty trash
          </button>
        </Show>
      </div>
      <p class="muted files-trash-description">
        Deleted files and folders wait here until you restore them or delete them forever. Items in
        the trash still use storage until you delete them forever.
      </p>
      <Show when={error()}>
        <div class="files-alert" role="alert">
          <span>{error()}</span>
          <button type="button" class="button small" onClick={() => setError(undefined)}>
            Dismiss
          </button>
        </div>
      </Show>
      <Show when={folders.error() ?? files.error()}>
        {(e) => (
          <div class="files-alert" role="alert">
            <span>Could not load the trash: {displayMessage(e())}</span>
            <button type="button" class="button small" onClick={() => setGeneration((g) => g + 1)}>
              Retry
            </button>
          </div>
        )}
      </Show>
      <p class="status-line" role="status">
        <Show when={done()}>
          {(d) => (
            <>
              {d().before}
              <A href={d().link.href}>{d().link.label}</A>
              {d().after}
            </>
          )}
        </Show>
      </p>
      <Show
        when={!isEmpty()}
        fallback={
          <div class="files-empty-folder">
            <p class="files-empty-title">The trash is empty.</p>
            <p class="muted">
              Files and folders you delete stay here, still using storage, until you restore them or
              delete them forever. Nothing is removed on its own.
            </p>
          </div>
        }
      >
        <Show when={shownFolders().length > 0 || folders.hasMore()}>
          <h2 id="files-trash-folders">Folders</h2>
          <ul class="manage-list files-trash-list" aria-label="Deleted folders">
            <For each={shownFolders()}>
              {(f) => (
                <TrashRow
                  name={f.name}
                  deletedAt={f.deletedAt}
                  summary={trashedFolderSummary(f)}
                  busy={busy.isBusy()}
                  onRestore={() => void restoreF(f)}
                  onPurge={() => void purgeF(f)}
                />
              )}
            </For>
          </ul>
          <Show when={folders.hasMore()}>
            <ShowMoreButton
              label="More folders"
              pending={folders.pending()}
              loadMore={() => void folders.loadMore()}
              prefetchMore={folders.prefetchMore}
            />
          </Show>
        </Show>
        <Show when={allFoldersListed() && (shownFiles().length > 0 || files.hasMore())}>
          <h2 id="files-trash-files">Files</h2>
          <ul class="manage-list files-trash-list" aria-label="Deleted files">
            <For each={shownFiles()}>
              {(f) => (
                <TrashRow
                  name={f.name}
                  deletedAt={f.deletedAt}
                  summary={trashedFileSummary(f)}
                  busy={busy.isBusy()}
                  onRestore={() => void restoreOne(f)}
                  onPurge={() => void purgeOne(f)}
                />
              )}
            </For>
          </ul>
          <Show when={files.hasMore()}>
            <ShowMoreButton
              label="More files"
              pending={files.pending()}
              loadMore={() => void files.loadMore()}
              prefetchMore={files.prefetchMore}
            />
          </Show>
        </Show>
      </Show>
    </div>
  );
}

function TrashRow(props: {
  name: string;
  deletedAt: string;
  summary: string;
  busy: boolean;
  onRestore: () => void;
  onPurge: () => void;
}) {
  return (
    <li class="manage-row files-trash-row">
      <div class="files-trash-info">
        <span class="files-trash-name">{props.name}</span>
        <span class="muted files-trash-meta">
          <time datetime={props.deletedAt}>{deletedAtText(props.deletedAt)}</time> · {props.summary}
        </span>
      </div>
      <div class="row">
        <button
          type="button"
          class="button small"
          disabled={props.busy}
          onClick={() => props.onRestore()}
        >
          Restore
        </button>
        <button
          type="button"
          class="button small files-danger-text"
          disabled={props.busy}
          onClick={() => props.onPurge()}
        >
          Delete forever
        </button>
      </div>
    </li>
  );
}
