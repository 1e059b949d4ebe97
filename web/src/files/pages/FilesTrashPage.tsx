import { A } from "@solidjs/router";
import { For, Show, createSignal } from "solid-js";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { busyTracker, useInfiniteList } from "../../lib/core/cache";
import type { ConfirmTexts } from "../../lib/core/records/confirmTexts";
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

  /** Restores one row and says where it went. */
  const restore = (key: string, action: () => Promise<RestoredText>) =>
    run(key, "restore", async () => {
      const text = await action();
      hide(key);
      setDone(text);
    });
  /** Deletes one row forever once the question is confirmed. */
  const purge = (key: string, question: ConfirmTexts, action: () => Promise<unknown>) =>
    run(key, "delete", async () => {
      if (!(await confirmAction(question))) return;
      await action();
      hide(key);
    });

  const restoreF = (f: TrashedFolder) =>
    restore(`folder:${f.id}`, async () => {
      const r = await restoreFolder(f.id);
      return restoredFolderText({ id: r.id, name: r.name });
    });
  const restoreOne = (f: TrashedFile) =>
    restore(`file:${f.id}`, async () => {
      const r = await restoreFile(f.id);
      return restoredFileText({ name: r.name, folderId: r.folderId ?? null });
    });
  const purgeF = (f: TrashedFolder) =>
    purge(`folder:${f.id}`, deleteFolderForeverTexts(f), () => purgeFolder(f.id));
  const purgeOne = (f: TrashedFile) =>
    purge(`file:${f.id}`, deleteFileForeverTexts(f), () => purgeFile(f.id));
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
        <TrashSection
          id="files-trash-folders"
          heading="Folders"
          more="More folders"
          when={shownFolders().length > 0 || folders.hasMore()}
          items={shownFolders()}
          list={folders}
          summary={trashedFolderSummary}
          busy={busy.isBusy()}
          onRestore={(f) => void restoreF(f)}
          onPurge={(f) => void purgeF(f)}
        />
        <TrashSection
          id="files-trash-files"
          heading="Files"
          more="More files"
          when={allFoldersListed() && (shownFiles().length > 0 || files.hasMore())}
          items={shownFiles()}
          list={files}
          summary={trashedFileSummary}
          busy={busy.isBusy()}
          onRestore={(f) => void restoreOne(f)}
          onPurge={(f) => void purgeOne(f)}
        />
      </Show>
    </div>
  );
}

/** One kind's heading, rows and "More" button. */
function TrashSection<T extends { name: string; deletedAt: string }>(props: {
  id: string;
  heading: string;
  more: string;
  when: boolean;
  items: T[];
  list: {
    hasMore: () => boolean;
    pending: () => boolean;
    loadMore: () => Promise<void>;
    prefetchMore: () => void;
  };
  summary: (item: T) => string;
  busy: boolean;
  onRestore: (item: T) => void;
  onPurge: (item: T) => void;
}) {
  return (
    <Show when={props.when}>
      <h2 id={props.id}>{props.heading}</h2>
      <ul
        class="manage-list files-trash-list"
        aria-label={`Deleted ${props.heading.toLowerCase()}`}
      >
        <For each={props.items}>
          {(item) => (
            <TrashRow
              name={item.name}
              deletedAt={item.deletedAt}
              summary={props.summary(item)}
              busy={props.busy}
              onRestore={() => props.onRestore(item)}
              onPurge={() => props.onPurge(item)}
            />
          )}
        </For>
      </ul>
      <Show when={props.list.hasMore()}>
        <ShowMoreButton
          label={props.more}
          pending={props.list.pending()}
          loadMore={() => void props.list.loadMore()}
          prefetchMore={props.list.prefetchMore}
        />
      </Show>
    </Show>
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
