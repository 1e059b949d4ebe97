import { A, createAsync, useNavigate, useParams } from "@solidjs/router";
import { For, Match, Show, Switch, createEffect, createMemo, createSignal, on } from "solid-js";
import ArrowUpDown from "lucide-solid/icons/arrow-up-down";
import ChevronsDownUp from "lucide-solid/icons/chevrons-down-up";
import FilePlus from "lucide-solid/icons/file-plus";
import FolderPlus from "lucide-solid/icons/folder-plus";
import Waypoints from "lucide-solid/icons/waypoints";
import PanelLeftClose from "lucide-solid/icons/panel-left-close";
import TagIcon from "lucide-solid/icons/tag";
import TrashIcon from "lucide-solid/icons/trash";
import { displayMessage } from "../../lib/core/api/errors";
import { useInfiniteList } from "../../lib/core/cache";
import { settingAt, useSettings, useUpdateSettings } from "../../lib/core/prefs/preferences";
import { listing, noteTree, type ListingArgs } from "../data";
import { openIn } from "../groups/actions";
import { tabsLayout } from "../tabs/store";
import { NOTE_DRAG_TYPE, acceptsDrop, moveTargets, parentMapOf, type Dragged } from "../tree/moves";
import { overlayRows, runsOf } from "../tree/overlay";
import type { ChildRow, NoteTree, TreeOrder } from "../types";
import { moveRow, newFolder, newNote, renameRow, trashRow } from "./actions";
import { explorer, isTreeOrder, orderChoices } from "./explorerState";

/** The explorer: one folder level at a time, pages of 100, local edits laid over them. */

let dragging: { dragged: Dragged; row: ChildRow } | undefined;

function draggedOf(row: ChildRow): Dragged {
  return row.kind === "folder"
    ? { kind: "folder", id: row.id, parentId: row.parentId }
    : { kind: "note", id: row.id, folderId: row.folderId };
}

interface Ctx {
  args: (folderId: string | null) => ListingArgs;
  tree: () => NoteTree | undefined;
  navigate: ReturnType<typeof useNavigate>;
  openNoteId: () => string | undefined;
}

function dropHandlers(ctx: Ctx, target: string | null, setOver: (v: boolean) => void) {
  const accepts = () =>
    dragging !== undefined &&
    acceptsDrop(dragging.dragged, target, parentMapOf(ctx.tree()?.folders ?? []));
  return {
    onDragOver(e: DragEvent) {
      if (!accepts()) return;
      e.preventDefault();
      e.stopPropagation();
      setOver(true);
    },
    onDragLeave() {
      setOver(false);
    },
    onDrop(e: DragEvent) {
      setOver(false);
      if (!accepts() || !dragging) return;
      e.preventDefault();
      e.stopPropagation();
      const d = dragging;
      dragging = undefined;
      void moveRow(d.dragged, target, d.row, ctx.tree());
    },
  };
}

function RowMenu(props: { row: ChildRow; ctx: Ctx; onRename: () => void }) {
  const [open, setOpen] = createSignal(false);
  const [moving, setMoving] = createSignal(false);
  const targets = () => moveTargets(draggedOf(props.row), props.ctx.tree()?.folders ?? []);
  const close = () => {
    setOpen(false);
    setMoving(false);
  };
  return (
    <span class="row-menu">
      <button
        type="button"
        class="icon-button"
        aria-label={`Actions for ${props.row.kind === "folder" ? props.row.name : props.row.title || "Untitled"}`}
        aria-expanded={open()}
        onClick={() => setOpen(!open())}
      >
        …
      </button>
      <Show when={open()}>
        <div class="menu" role="menu" onKeyDown={(e) => e.key === "Escape" && close()}>
          <Show
            when={!moving()}
            fallback={
              <div role="group" aria-label="Move to">
                <p class="menu-title">Move to</p>
                <For each={targets()}>
                  {(t) => (
                    <button
                      type="button"
                      role="menuitem"
                      onClick={() => {
                        close();
                        void moveRow(draggedOf(props.row), t.folderId, props.row, props.ctx.tree());
                      }}
                    >
                      {t.label}
                    </button>
                  )}
                </For>
              </div>
            }
          >
            <Show when={props.row.kind === "folder"}>
              <button
                type="button"
                role="menuitem"
                onClick={() => {
                  close();
                  void newNote(props.ctx.navigate, props.row.id);
                }}
              >
                New note
              </button>
              <button
                type="button"
                role="menuitem"
                onClick={() => {
                  close();
                  void newFolder(props.row.id);
                }}
              >
                New folder
              </button>
            </Show>
            <Show when={props.row.kind === "note"}>
              <button
                type="button"
                role="menuitem"
                onClick={() => {
                  close();
                  const r = props.row as Extract<ChildRow, { kind: "note" }>;
                  void newNote(props.ctx.navigate, r.folderId, r.id);
                }}
              >
                New note from this note
              </button>
              <For
                each={
                  [
                    ["Open in new tab", "tab"],
                    ["Open in split right", "split-right"],
                    ["Open in split down", "split-down"],
                  ] as const
                }
              >
                {([label, how]) => (
                  <button
                    type="button"
                    role="menuitem"
                    onClick={() => {
                      close();
                      openIn(tabsLayout().focused, props.row.id, how);
                    }}
                  >
                    {label}
                  </button>
                )}
              </For>
            </Show>
            <button
              type="button"
              role="menuitem"
              onClick={() => {
                close();
                props.onRename();
              }}
            >
              Rename
            </button>
            <button type="button" role="menuitem" onClick={() => setMoving(true)}>
              Move to…
            </button>
            <button
              type="button"
              role="menuitem"
              onClick={() => {
                close();
                void trashRow(props.row, props.ctx.navigate, props.ctx.openNoteId());
              }}
            >
              Move to trash
            </button>
          </Show>
        </div>
      </Show>
    </span>
  );
}

function RenameBox(props: { row: ChildRow; ctx: Ctx }) {
  const [error, setError] = createSignal<string | undefined>();
  let value = props.row.kind === "folder" ? props.row.name : props.row.title;
  const confirm = async () => setError(await renameRow(props.row, value, props.ctx.tree()));
  return (
    <span class="rename">
      <input
        aria-label={props.row.kind === "folder" ? "Folder name" : "Note title"}
        value={value}
        ref={(el) => queueMicrotask(() => el.select())}
        aria-invalid={error() ? "true" : undefined}
        onInput={(e) => {
          value = e.currentTarget.value;
          setError(undefined);
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            void confirm();
          } else if (e.key === "Escape") {
            e.preventDefault();
            explorer.startRename(undefined);
          }
        }}
      />
      <Show when={error()}>
        <span class="field-error" role="alert">
          {error()}
        </span>
      </Show>
    </span>
  );
}

function Row(props: { row: ChildRow; ctx: Ctx; depth: number }) {
  const [over, setOver] = createSignal(false);
  const isFolder = () => props.row.kind === "folder";
  const folderId = () => props.row.id;
  const opensItself = () => listing.arrived(props.ctx.args(folderId()));
  const open = () => isFolder() && explorer.isOpen(folderId(), opensItself());
  const drop = isFolder() ? dropHandlers(props.ctx, props.row.id, setOver) : {};
  return (
    <li
      class="tree-row"
      classList={{
        "drop-target": over(),
        highlighted: explorer.highlighted() === props.row.id,
        active: props.ctx.openNoteId() === props.row.id,
      }}
      role="treeitem"
      aria-expanded={isFolder() ? open() : undefined}
      data-kind={props.row.kind}
      data-id={props.row.id}
      {...drop}
    >
      <div
        class="tree-row-line"
        style={{ "padding-inline-start": `${props.depth * 14}px` }}
        draggable={explorer.renaming() !== props.row.id}
        onDragStart={(e) => {
          dragging = { dragged: draggedOf(props.row), row: props.row };
          e.dataTransfer?.setData("text/plain", props.row.id);
          if (props.row.kind === "note") e.dataTransfer?.setData(NOTE_DRAG_TYPE, props.row.id);
        }}
        onDragEnd={() => {
          dragging = undefined;
        }}
      >
        <Show
          when={explorer.renaming() !== props.row.id}
          fallback={<RenameBox row={props.row} ctx={props.ctx} />}
        >
          <Switch>
            <Match when={props.row.kind === "folder" && props.row}>
              {(f) => (
                <button
                  type="button"
                  class="tree-folder"
                  onClick={() => explorer.setOpen(f().id, !open())}
                  onPointerEnter={() => !open() && listing.prefetch(props.ctx.args(f().id))}
                  onFocus={() => !open() && listing.prefetch(props.ctx.args(f().id))}
                >
                  <span aria-hidden="true">{open() ? "▾" : "▸"}</span> {f().name}
                </button>
              )}
            </Match>
            <Match when={props.row.kind === "note" && props.row}>
              {(n) => (
                <A class="tree-note" href={`/notes/${n().id}`}>
                  {n().title.trim() === "" ? "Untitled" : n().title}
                </A>
              )}
            </Match>
          </Switch>
          <RowMenu
            row={props.row}
            ctx={props.ctx}
            onRename={() => explorer.startRename(props.row.id)}
          />
        </Show>
      </div>
      <Show when={open()}>
        <FolderRows folderId={folderId()} ctx={props.ctx} depth={props.depth + 1} />
      </Show>
    </li>
  );
}

function FolderRows(props: { folderId: string | null; ctx: Ctx; depth: number }) {
  const args = createMemo(() => ({ ...props.ctx.args(props.folderId), relist: explorer.relist() }));
  const list = useInfiniteList(
    ({ relist: _r, ...a }: ListingArgs & { relist: number }, cursor) => listing.read(a, cursor),
    args,
  );
  // While a folder is listed again its previous rows stay, so the tree does not blink.
  let last: ChildRow[] = [];
  const items = () => {
    const now = list.items();
    if (now.length > 0 || !list.pending()) last = now;
    return last;
  };
  const rows = () => overlayRows(props.folderId, items(), explorer.edits());
  return (
    <ul
      role={props.folderId === null ? "tree" : "group"}
      aria-label={props.folderId === null ? "Notes" : undefined}
    >
      <Show when={list.error()}>
        <li class="tree-error" role="alert">
          Could not load notes: {displayMessage(list.error())}{" "}
          <button type="button" onClick={() => explorer.relisted()}>
            Retry
          </button>
        </li>
      </Show>
      <For each={runsOf(rows())}>
        {(run) =>
          run.kind === "folder" ? (
            <Row row={run.row} ctx={props.ctx} depth={props.depth} />
          ) : (
            <For each={run.rows}>
              {(row) => <Row row={row} ctx={props.ctx} depth={props.depth} />}
            </For>
          )
        }
      </For>
      <Show when={list.hasMore()}>
        <li>
          <button type="button" class="link-button" onClick={() => void list.loadMore()}>
            Show more
          </button>
        </li>
      </Show>
    </ul>
  );
}

function SortMenu(props: { order: TreeOrder; foldersFirst: boolean }) {
  const update = useUpdateSettings();
  const [open, setOpen] = createSignal(false);
  const set = (path: string, value: unknown) =>
    void update((s) => {
      const notes = (s.notes && typeof s.notes === "object" ? s.notes : {}) as Record<
        string,
        unknown
      >;
      s.notes = { ...notes, [path]: value };
    }).then(() => explorer.relisted());
  return (
    <span class="sort-menu">
      <button
        type="button"
        class="explorer-icon-button"
        aria-label="Sort"
        title="Sort"
        aria-expanded={open()}
        onClick={() => setOpen(!open())}
      >
        <ArrowUpDown size={16} aria-hidden="true" />
      </button>
      <Show when={open()}>
        <div class="menu" role="menu" aria-label="Sort">
          <For each={orderChoices}>
            {(pair, i) => (
              <>
                <Show when={i() > 0}>
                  <hr />
                </Show>
                <For each={pair}>
                  {(c) => (
                    <button
                      type="button"
                      role="menuitemradio"
                      aria-checked={props.order === c.value}
                      onClick={() => set("treeOrder", c.value)}
                    >
                      {c.label}
                    </button>
                  )}
                </For>
              </>
            )}
          </For>
          <hr />
          <button
            type="button"
            role="menuitemcheckbox"
            aria-checked={props.foldersFirst}
            onClick={() => set("foldersFirst", !props.foldersFirst)}
          >
            Folders First
          </button>
        </div>
      </Show>
    </span>
  );
}

export function Explorer(props: { onHide?: () => void }) {
  const settings = useSettings();
  const navigate = useNavigate();
  const params = useParams();
  const treeAsync = createAsync(() => noteTree());
  const tree = () => {
    try {
      return treeAsync();
    } catch {
      return undefined;
    }
  };
  const order = (): TreeOrder => {
    const v = settingAt(settings(), "notes.treeOrder");
    return isTreeOrder(v) ? v : "name_asc";
  };
  const foldersFirst = () => settingAt(settings(), "notes.foldersFirst") !== false;
  const [topOver, setTopOver] = createSignal(false);

  // A changed tree (any invalidation of it) lists the open folders again.
  createEffect(on(treeAsync, () => explorer.relisted(), { defer: true }));

  const ctx: Ctx = {
    args: (folderId) => ({ folderId, order: order(), foldersFirst: foldersFirst() }),
    tree,
    navigate,
    openNoteId: () => params.noteId,
  };

  return (
    <nav class="notes-explorer" aria-label="Notes explorer">
      <div class="explorer-toolbar">
        <button
          type="button"
          class="explorer-new-note"
          onClick={() => void newNote(navigate, null)}
        >
          <FilePlus size={16} aria-hidden="true" />
          New note
        </button>
        <button
          type="button"
          class="explorer-icon-button"
          aria-label="New folder"
          title="New folder"
          onClick={() => void newFolder(null)}
        >
          <FolderPlus size={16} aria-hidden="true" />
        </button>
        <span class="explorer-toolbar-gap" />
        <SortMenu order={order()} foldersFirst={foldersFirst()} />
        <button
          type="button"
          class="explorer-icon-button"
          aria-label="Collapse all folders"
          title="Collapse all folders"
          onClick={() => explorer.collapseAll()}
        >
          <ChevronsDownUp size={16} aria-hidden="true" />
        </button>
        <button
          type="button"
          class="explorer-icon-button"
          aria-label="Hide explorer"
          title="Hide explorer"
          onClick={() => props.onHide?.()}
        >
          <PanelLeftClose size={16} aria-hidden="true" />
        </button>
      </div>
      <div
        class="explorer-tree"
        classList={{ "drop-target": topOver() }}
        {...dropHandlers(ctx, null, setTopOver)}
      >
        <FolderRows folderId={null} ctx={ctx} depth={0} />
      </div>
      <div class="explorer-links">
        <A href="/notes/graph">
          <Waypoints size={15} aria-hidden="true" />
          Graph
        </A>
        <A href="/notes/tags">
          <TagIcon size={15} aria-hidden="true" />
          Tags
        </A>
        <A href="/notes/trash">
          <TrashIcon size={15} aria-hidden="true" />
          Trash
        </A>
      </div>
      <Show when={explorer.toast()}>
        <div class="explorer-toast" role="status">
          {explorer.toast()}
          <button type="button" aria-label="Dismiss" onClick={() => explorer.say(undefined)}>
            ×
          </button>
        </div>
      </Show>
    </nav>
  );
}
