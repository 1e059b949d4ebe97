import { A, createAsync, useNavigate } from "@solidjs/router";
import {
  ErrorBoundary,
  Show,
  Suspense,
  createEffect,
  createMemo,
  createSignal,
  on,
  onCleanup,
  type JSX,
} from "solid-js";
import FolderUp from "lucide-solid/icons/folder-up";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { debounce, revalidate } from "../../lib/core/cache";
import { confirmAction } from "../../lib/core/shell/confirm";
import type { Page } from "../../lib/core/records/pages";
import { ShowMoreButton } from "../../ui/ShowMore";
import { registerFilesCommands } from "../commands";
import {
  allFolders,
  filesKeys,
  listingFirstPage,
  loadListingPage,
  onListingsInvalidated,
  storageUsage,
} from "../data";
import { createExplorer, keyOf, type MenuRequest } from "../explorer/controller";
import { bringsFiles, draggedEntries } from "../explorer/drag";
import { FileGrid, acceptsDrag } from "../explorer/FileGrid";
import { Menu, type MenuItem } from "../explorer/Menu";
import { MoveDialog } from "../explorer/MoveDialog";
import { canMove, folderPath, parentMapOf } from "../moves";
import { emptySelection, keepListed, selectAll, toggle } from "../selection";
import { defaultSort, sortOptionOf, sortOptions, sortStateOf, type SortState } from "../sorting";
import { storageTexts, trashSelectionQuestion, uploadsRefused, uploadsUnavailable } from "../texts";
import type { FileEntry, Folder, ListingArgs, StorageUsage } from "../types";
import { filesFromDrop, filesFromPicker } from "../uploads/collect";
import "../files.css";

registerFilesCommands();

// The ordering stays as chosen while the user moves between folders.
const [savedSort, setSavedSort] = createSignal<SortState>(defaultSort);

const sameArgs = (a: ListingArgs, b: ListingArgs) =>
  a.folderId === b.folderId && a.q === b.q && a.sort === b.sort && a.direction === b.direction;

/** Reads an asynchronous value that may have failed as "nothing yet". */
function safely<T>(read: () => T | undefined): T | undefined {
  try {
    return read();
  } catch {
    return undefined;
  }
}

/** The file explorer for the top level or one folder. */
export function FilesExplorerPage(props: { folderId?: string }) {
  const navigate = useNavigate();
  const folderId = () => props.folderId ?? null;
  const foldersAsync = createAsync(() => allFolders());
  const usageAsync = createAsync(() => storageUsage());
  const folders = (): Folder[] => safely(foldersAsync) ?? [];
  const usage = (): StorageUsage | undefined => safely(usageAsync);
  const uploadsOff = () => usage()?.enabled === false;
  const parents = createMemo(() => parentMapOf(folders()));
  const path = createMemo(() => folderPath(folderId(), folders()));
  const folderName = (id: string | null) =>
    id === null ? "My files" : (folders().find((f) => f.id === id)?.name ?? "…");
  const currentName = () => folderName(folderId());

  const ex = createExplorer({ navigate, usage });

  /* Search and order ------------------------------------------------------------------- */
  const [searchText, setSearchText] = createSignal("");
  const [q, setQ] = createSignal("");
  const runSearch = debounce((text: string) => setQ(text.trim()), 250);
  const sort = savedSort;
  const args = createMemo<ListingArgs>(
    () => ({ folderId: folderId(), q: q(), sort: sort().sort, direction: sort().direction }),
    { folderId: null, q: "", ...defaultSort },
    { equals: sameArgs },
  );
  const listingArgs = (id: string | null): ListingArgs => ({ ...args(), folderId: id, q: "" });

  createEffect(
    on(
      folderId,
      () => {
        ex.reset();
        runSearch.clear();
        setSearchText("");
        setQ("");
      },
      { defer: true },
    ),
  );

  /* Pages --------------------------------------------------------------------------------- */
  const first = createAsync(() => listingFirstPage(args()));
  const [more, setMore] = createSignal<Page<FileEntry>[]>([]);
  const [morePending, setMorePending] = createSignal(false);
  let generation = 0;
  let ahead: { cursor: string; promise: Promise<Page<FileEntry>> } | undefined;
  const restart = () => {
    generation++;
    ahead = undefined;
    setMore([]);
    setMorePending(false);
  };
  createEffect(on(first, restart, { defer: true }));
  onCleanup(onListingsInvalidated(restart));
  const nextCursor = () => (more().at(-1) ?? safely(first))?.nextCursor ?? null;
  const fetchPage = (cursor: string) =>
    ahead?.cursor === cursor ? ahead.promise : loadListingPage(args(), cursor);
  const loadMore = async () => {
    const cursor = nextCursor();
    if (cursor === null || morePending()) return;
    const gen = generation;
    setMorePending(true);
    try {
      const page = await fetchPage(cursor);
      if (gen === generation) setMore((p) => [...p, page]);
    } catch (e) {
      if (gen === generation && !isQuiet(e))
        ex.setError(`Could not load more files: ${displayMessage(e)}`);
    } finally {
      if (gen === generation) setMorePending(false);
    }
  };
  const prefetchMore = () => {
    const cursor = nextCursor();
    if (cursor === null || ahead?.cursor === cursor) return;
    const promise = loadListingPage(args(), cursor);
    promise.catch(() => {
      if (ahead?.promise === promise) ahead = undefined;
    });
    ahead = { cursor, promise };
  };

  // Rows keep their identity while their data stays the same, so a reload updates only what
  // changed. An entry object already seen (an earlier page when a later one arrives) is not
  // compared again.
  type Kept = { source: FileEntry; json: string; entry: FileEntry };
  let kept = new Map<string, Kept>();
  const rows = createMemo<FileEntry[]>(() => {
    const page = first();
    const listed = [...(page?.items ?? []), ...more().flatMap((p) => p.items)];
    const made = ex.created();
    if (made && q() === "" && made.parentId === folderId() && page)
      if (!listed.some((e) => keyOf(e) === keyOf(made))) listed.unshift(made);
    const next = new Map<string, Kept>();
    const out: FileEntry[] = [];
    for (const e of listed) {
      const key = keyOf(e);
      if (next.has(key)) continue;
      const before = kept.get(key);
      let now: Kept;
      if (before && before.source === e) now = before;
      else {
        const json = JSON.stringify(e);
        now = { source: e, json, entry: before && before.json === json ? before.entry : e };
      }
      next.set(key, now);
      out.push(now.entry);
    }
    kept = next;
    return out;
  });
  const order = createMemo(() => rows().map(keyOf));
  createEffect(on(order, (o) => ex.setSelection((s) => keepListed(s, o))));
  const selectedEntries = () => rows().filter((r) => ex.selection().selected.has(keyOf(r)));

  /* Drops -------------------------------------------------------------------------------- */
  const drop = (target: string | null, e: DragEvent) => {
    const dragged = draggedEntries(e);
    if (dragged) {
      if (canMove(dragged, target, parents())) void ex.move(dragged, target);
      return;
    }
    if (bringsFiles(e) && e.dataTransfer) {
      // Entries of dropped folders can only be read during the drop event itself.
      filesFromDrop(e.dataTransfer).then(
        (files) => ex.upload(files, target),
        (err: unknown) => ex.setError(`Could not upload: ${displayMessage(err)}`),
      );
    }
  };
  const dropZone = (target: () => string | null, setOver: (v: boolean) => void) => ({
    onDragOver(e: DragEvent) {
      if (!acceptsDrag(e, target(), parents())) return;
      e.preventDefault();
      setOver(true);
    },
    onDragLeave(e: DragEvent) {
      if (!(e.currentTarget as HTMLElement).contains(e.relatedTarget as Node)) setOver(false);
    },
    onDrop(e: DragEvent) {
      setOver(false);
      if (!acceptsDrag(e, target(), parents())) return;
      e.preventDefault();
      drop(target(), e);
    },
  });

  /* Uploads from the pickers ---------------------------------------------------------------- */
  let filePicker: HTMLInputElement | undefined;
  let folderPicker: HTMLInputElement | undefined;
  const picked = (input: HTMLInputElement) => {
    if (input.files && input.files.length > 0) ex.upload(filesFromPicker(input.files), folderId());
    input.value = "";
  };
  const pick = (input: HTMLInputElement | undefined) => () => {
    if (uploadsOff()) ex.setError(uploadsRefused);
    else input?.click();
  };
  const pickFiles = () => pick(filePicker)();
  const pickFolder = () => pick(folderPicker)();

  /* Menus ------------------------------------------------------------------------------------ */
  /** Gives focus back to the grid's current row (or its first) once the view has updated. */
  const refocusGrid = () =>
    setTimeout(() => {
      const active = document.activeElement;
      if (active && active !== document.body) return;
      const rowsShown = document.querySelectorAll<HTMLElement>(".files-grid [role=row][data-key]");
      const current = [...rowsShown].find((r) => r.dataset.key === ex.focusKey());
      (current ?? rowsShown[0])?.focus();
    }, 0);
  const closeMenu = (restore: boolean) => {
    const m = ex.menu();
    ex.setMenu(undefined);
    if (restore) m?.returnFocus?.focus();
    else if (m?.key) refocusGrid();
  };
  /** Trashes exactly the ticked rows; several are confirmed with their count and kinds. */
  const trashTicked = async () => {
    const ticked = selectedEntries();
    if (ticked.length === 0) return;
    if (ticked.length > 1 && !(await confirmAction(trashSelectionQuestion(ticked)))) return;
    await ex.trash(ticked);
  };
  const menuItems = (m: MenuRequest): MenuItem[] => {
    if (!m.key) {
      return [
        { label: "New folder", run: () => void ex.newFolder(folderId()) },
        { label: "Upload files", run: pickFiles, disabled: uploadsOff() },
        { label: "Upload a folder", run: pickFolder, disabled: uploadsOff() },
      ];
    }
    const entry = rows().find((r) => keyOf(r) === m.key);
    if (!entry) return [];
    const selected = selectedEntries();
    if (m.forSelection && selected.length > 1) {
      const n = selected.length;
      return [
        { label: `Move ${n} items to…`, run: () => ex.setMoving(selected) },
        { separator: true },
        { label: `Move ${n} items to trash`, danger: true, run: () => void trashTicked() },
      ];
    }
    const items: MenuItem[] = [{ label: "Open", run: () => ex.open(entry) }];
    if (entry.kind === "file") items.push({ label: "Download", run: () => ex.download(entry) });
    items.push(
      { label: "Rename", run: () => ex.setRenaming(keyOf(entry)) },
      { label: "Move to…", run: () => ex.setMoving([entry]) },
      { separator: true },
      { label: "Move to trash", danger: true, run: () => void ex.trash([entry]) },
    );
    return items;
  };

  const commands = {
    selectedCount: () => ex.selection().selected.size,
    open: (e: FileEntry) => ex.open(e),
    rename: (e: FileEntry) => ex.setRenaming(keyOf(e)),
    trashSelection: () => trashTicked(),
    selectAll: () => ex.setSelection(selectAll(order())),
    selectNone: () => ex.setSelection(emptySelection),
    toggle: (e: FileEntry) => ex.setSelection((s) => toggle(s, keyOf(e))),
  };

  const [listOver, setListOver] = createSignal(false);
  const listDrop = dropZone(folderId, setListOver);
  const searching = () => q() !== "";
  const loaded = () => safely(first) !== undefined;

  return (
    <div class="page files-page">
      <header class="files-header">
        <h1>
          Files
          <Show when={folderId() !== null}>
            <span class="files-title-folder"> · {currentName()}</span>
          </Show>
        </h1>
        <Show
          when={ex.selection().selected.size === 0}
          fallback={
            <BulkBar
              count={ex.selection().selected.size}
              onlyFile={
                selectedEntries().length === 1 && selectedEntries()[0]!.kind === "file"
                  ? selectedEntries()[0]
                  : undefined
              }
              onDownload={(e) => ex.download(e)}
              onMove={() => ex.setMoving(selectedEntries())}
              onTrash={() => void trashTicked()}
              onClear={() => ex.setSelection(emptySelection)}
            />
          }
        >
          <div class="files-toolbar" role="toolbar" aria-label="File actions">
            <A class="button" href="/files/trash">
              Trash
            </A>
            <button type="button" class="button" onClick={() => void ex.newFolder(folderId())}>
              New folder
            </button>
            <button
              type="button"
              class="button primary"
              disabled={uploadsOff()}
              onClick={pickFiles}
            >
              Upload files
            </button>
            <button
              type="button"
              class="button files-icon-button"
              aria-label="Upload a folder"
              title="Upload a folder"
              disabled={uploadsOff()}
              onClick={pickFolder}
            >
              <FolderUp size={18} aria-hidden="true" />
            </button>
          </div>
        </Show>
        <input
          ref={filePicker}
          type="file"
          multiple
          hidden
          aria-hidden="true"
          tabindex="-1"
          onChange={(e) => picked(e.currentTarget)}
        />
        <input
          ref={(el) => {
            folderPicker = el;
            el.setAttribute("webkitdirectory", "");
          }}
          type="file"
          hidden
          aria-hidden="true"
          tabindex="-1"
          onChange={(e) => picked(e.currentTarget)}
        />
      </header>

      <StorageLine usage={usage()} />

      <Breadcrumb
        path={path()}
        atTop={folderId() === null}
        zone={(target, setOver) => dropZone(target, setOver)}
      />

      <div class="files-filters">
        <input
          type="search"
          class="files-search"
          aria-label="Search files"
          placeholder={`Search in ${currentName()}`}
          value={searchText()}
          onInput={(e) => {
            setSearchText(e.currentTarget.value);
            runSearch(e.currentTarget.value);
          }}
        />
        <label class="files-sort">
          <span>Sort by</span>
          <select
            value={sortOptionOf(sort()).value}
            onChange={(e) => setSavedSort(sortStateOf(e.currentTarget.value))}
          >
            {sortOptions.map((o) => (
              <option value={o.value}>{o.label}</option>
            ))}
          </select>
        </label>
      </div>

      <Show when={ex.error()}>
        <div class="files-alert" role="alert">
          <span>{ex.error()}</span>
          <button type="button" class="button small" onClick={() => ex.setError(undefined)}>
            Dismiss
          </button>
        </div>
      </Show>

      <div
        class="files-list"
        classList={{ "drop-target": listOver() }}
        {...listDrop}
        onContextMenu={(e) => {
          if ((e.target as HTMLElement).closest("[role=row][data-key]")) return;
          e.preventDefault();
          ex.setMenu({
            x: e.clientX,
            y: e.clientY,
            returnFocus: document.activeElement as HTMLElement,
          });
        }}
      >
        <ErrorBoundary
          fallback={(err, reset) => (
            <div class="files-alert" role="alert">
              <span>Could not load files: {displayMessage(err)}</span>
              <button
                type="button"
                class="button small"
                onClick={() => {
                  void revalidate([filesKeys.list]).then(reset);
                }}
              >
                Retry
              </button>
            </div>
          )}
        >
          <Suspense fallback={<div class="skeleton-block files-skeleton" aria-busy="true" />}>
            <Show when={loaded()}>
              <Show
                when={rows().length > 0}
                fallback={
                  <Show
                    when={searching()}
                    fallback={<EmptyFolder disabled={uploadsOff()} onUpload={pickFiles} />}
                  >
                    <p class="files-empty">No files or folders match your search.</p>
                  </Show>
                }
              >
                <FileGrid
                  explorer={ex}
                  rows={rows()}
                  sort={sort()}
                  onSort={setSavedSort}
                  searching={searching()}
                  folderName={folderName}
                  parents={parents()}
                  listingArgs={listingArgs}
                  onDropEntries={drop}
                  commands={commands}
                />
              </Show>
              <Show when={nextCursor() !== null}>
                <ShowMoreButton
                  label="More files"
                  pending={morePending()}
                  loadMore={() => void loadMore()}
                  prefetchMore={prefetchMore}
                />
              </Show>
            </Show>
          </Suspense>
        </ErrorBoundary>
      </div>

      <Show when={ex.menu()}>
        {(m) => (
          <Menu
            label={m().key ? "Options" : `Add to ${currentName()}`}
            title={m().key ? undefined : `Add to ${currentName()}`}
            items={menuItems(m())}
            x={m().x}
            y={m().y}
            onClose={closeMenu}
          />
        )}
      </Show>

      <Show when={ex.moving()}>
        {(entries) => (
          <MoveDialog
            entries={entries()}
            folders={folders()}
            onClose={() => {
              ex.setMoving(undefined);
              refocusGrid();
            }}
            onMove={async (target) => {
              if (await ex.move(entries(), target)) {
                ex.setMoving(undefined);
                refocusGrid();
              }
            }}
          />
        )}
      </Show>
    </div>
  );
}

function BulkBar(props: {
  count: number;
  onlyFile?: FileEntry;
  onDownload: (e: FileEntry) => void;
  onMove: () => void;
  onTrash: () => void;
  onClear: () => void;
}) {
  return (
    <div class="files-toolbar files-bulk" role="toolbar" aria-label="Selected files">
      <span class="files-bulk-count">{props.count} selected</span>
      <Show when={props.onlyFile}>
        {(f) => (
          <button type="button" class="button" onClick={() => props.onDownload(f())}>
            Download
          </button>
        )}
      </Show>
      <button type="button" class="button" onClick={() => props.onMove()}>
        Move
      </button>
      <button type="button" class="button" onClick={() => props.onTrash()}>
        Move to trash
      </button>
      <button type="button" class="button" onClick={() => props.onClear()}>
        Clear
      </button>
    </div>
  );
}

function StorageLine(props: { usage?: StorageUsage }) {
  return (
    <Show when={props.usage}>
      {(u) => {
        const t = () => storageTexts(u().usedBytes, u().trashedBytes);
        return (
          <p class="files-storage muted">
            {t().used}
            <Show when={t().trashed}>
              {" · "}
              <A href="/files/trash">{t().trashed}</A>
            </Show>
            <Show when={!u().enabled}>
              {" "}
              <span class="files-storage-off">{uploadsUnavailable}</span>
            </Show>
          </p>
        );
      }}
    </Show>
  );
}

type Zone = (
  target: () => string | null,
  setOver: (v: boolean) => void,
) => JSX.CustomEventHandlersCamelCase<HTMLElement> & Record<string, unknown>;

function Crumb(props: {
  href: string;
  label: string;
  current: boolean;
  target: string | null;
  zone: Zone;
}) {
  const [over, setOver] = createSignal(false);
  return (
    <li classList={{ "drop-target": over() }} {...props.zone(() => props.target, setOver)}>
      <A href={props.href} aria-current={props.current ? "page" : undefined} end>
        {props.label}
      </A>
    </li>
  );
}

function Breadcrumb(props: { path: Folder[]; atTop: boolean; zone: Zone }) {
  return (
    <nav class="files-breadcrumb" aria-label="Folders">
      <ol>
        <Crumb
          href="/files"
          label="My files"
          current={props.atTop}
          target={null}
          zone={props.zone}
        />
        {props.path.map((f, i) => (
          <Crumb
            href={`/files/${f.id}`}
            label={f.name}
            current={i === props.path.length - 1}
            target={f.id}
            zone={props.zone}
          />
        ))}
      </ol>
    </nav>
  );
}

function EmptyFolder(props: { disabled: boolean; onUpload: () => void }) {
  return (
    <div class="files-empty-folder">
      <p class="files-empty-title">Drop lecture slides, readings and notes here</p>
      <p class="muted">PDFs, Word documents, slides, images, or a whole folder at once.</p>
      <button
        type="button"
        class="button primary"
        disabled={props.disabled}
        onClick={() => props.onUpload()}
      >
        Upload files
      </button>
    </div>
  );
}
