import { A } from "@solidjs/router";
import {
  For,
  Show,
  createEffect,
  createMemo,
  createSignal,
  on,
  onCleanup,
  onMount,
} from "solid-js";
import { useCommandRegion } from "../../lib/core/commands/solid";
import type { FilesListContext } from "../commands";
import { prefetchFolder } from "../data";
import { FOLDER_LABEL, formatSize, kindLabel, kindOf, type FileKind } from "../kinds";
import { canMove, type ParentMap } from "../moves";
import { moveByKey, selectOnly, selectRange, toggle, type Step } from "../selection";
import { afterHeadingClick, ariaSortOf, sortArrowOf, type SortState } from "../sorting";
import { itemCountText, usedInLinks } from "../texts";
import type { FileEntry, ListingArgs, SortField } from "../types";
import { keyOf, movedOf, type Explorer } from "./controller";
import { bringsFiles, draggedEntries, endDrag, startDrag } from "./drag";
import { KindIcon } from "./KindIcon";
import { RenameField } from "./RenameField";

export interface GridProps {
  explorer: Explorer;
  rows: FileEntry[];
  sort: SortState;
  onSort: (s: SortState) => void;
  /** Search results show the folder each row is in. */
  searching: boolean;
  folderName: (folderId: string | null) => string;
  parents: ParentMap;
  listingArgs: (folderId: string | null) => ListingArgs;
  /** A drop on a folder row or the list: entries of the explorer, or files from the system. */
  onDropEntries: (folderId: string | null, e: DragEvent) => void;
  commands: Omit<FilesListContext, "focusedRow">;
}

const modifiedFormat = new Intl.DateTimeFormat(undefined, { dateStyle: "medium" });
const modifiedTitle = new Intl.DateTimeFormat(undefined, { dateStyle: "full", timeStyle: "short" });
const dateOf = (iso: string, f: Intl.DateTimeFormat) => {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? iso : f.format(d);
};

/** The controls inside a row, in the order Right and Left walk them. */
const controlsOf = (row: HTMLElement) => [
  ...row.querySelectorAll<HTMLElement>("input:not(.files-rename), a, button"),
];

/** Whether a drag may drop on a folder (or the list, for `null`). */
export function acceptsDrag(e: DragEvent, folderId: string | null, parents: ParentMap): boolean {
  const dragged = draggedEntries(e);
  if (dragged) return canMove(dragged, folderId, parents);
  return bringsFiles(e);
}

/** The list of entries: a grid with multiple selection, sortable headings and a row menu. */
export function FileGrid(props: GridProps) {
  const ex = props.explorer;
  const rowElements = new Map<string, HTMLElement>();
  const order = createMemo(() => props.rows.map(keyOf));
  const byKey = createMemo(() => new Map(props.rows.map((r) => [keyOf(r), r])));
  const tabStop = () => {
    const k = ex.focusKey();
    return k !== undefined && byKey().has(k) ? k : order()[0];
  };

  // Moving a focused row in the document (a rename that changes its place) or removing it
  // drops the focus; it comes back to the grid as long as nothing else took it.
  let grid: HTMLDivElement | undefined;
  let focusInside = false;
  const outside = (e: PointerEvent) => {
    if (grid && !grid.contains(e.target as Node)) focusInside = false;
  };
  onMount(() => document.addEventListener("pointerdown", outside, true));
  onCleanup(() => document.removeEventListener("pointerdown", outside, true));
  createEffect(
    on(
      order,
      (now, before) => {
        const active = document.activeElement;
        if (!focusInside || (active && active !== document.body)) return;
        // The focused row moved, or left the list: focus it again, or the row now in its place.
        let key = ex.focusKey();
        if (key === undefined || !now.includes(key)) {
          const at = key === undefined ? -1 : (before ?? []).indexOf(key);
          key = now[Math.min(Math.max(at, 0), now.length - 1)];
          ex.setFocusKey(key);
        }
        if (key !== undefined) rowElements.get(key)?.focus();
      },
      { defer: true },
    ),
  );

  const focusedRow = (): FileEntry | undefined => {
    const el = document.activeElement as HTMLElement | null;
    if (!el || el.getAttribute("role") !== "row" || !el.dataset.key) return undefined;
    return byKey().get(el.dataset.key);
  };
  const context: FilesListContext = { ...props.commands, focusedRow };
  const region = useCommandRegion("files.list", () => context);

  const focusRow = (key: string | undefined) => {
    if (key === undefined) return;
    ex.setFocusKey(key);
    rowElements.get(key)?.focus();
  };

  const step = (from: string, s: Step, shift: boolean) => {
    const next = moveByKey(ex.selection(), order(), from, s, shift);
    ex.setSelection(next.selection);
    focusRow(next.focus);
  };

  /**
   * A row's menu leaves the selection as it is. The "…" button's menu is the row's own; a context
   * menu on a row among several ticked ones acts on the ticked rows.
   */
  const openMenuAt = (
    key: string,
    x: number,
    y: number,
    returnFocus: HTMLElement | null,
    fromButton = false,
  ) => {
    const selected = ex.selection().selected;
    ex.setFocusKey(key);
    ex.setMenu({
      key,
      x,
      y,
      returnFocus,
      forSelection: !fromButton && selected.size > 1 && selected.has(key),
    });
  };

  const onRowKeyDown = (e: KeyboardEvent, entry: FileEntry) => {
    const row = e.currentTarget as HTMLElement;
    const key = keyOf(entry);
    if (e.target !== row) {
      // Inside the row's controls: Right and Left walk them, Left past the first and Escape leave.
      if (!(e.target as HTMLElement).matches("input:not([type=checkbox]), select, textarea")) {
        const controls = controlsOf(row);
        const at = controls.indexOf(e.target as HTMLElement);
        if (e.key === "ArrowRight" && at >= 0 && at < controls.length - 1) {
          e.preventDefault();
          controls[at + 1]!.focus();
        } else if ((e.key === "ArrowLeft" && at <= 0) || e.key === "Escape") {
          e.preventDefault();
          row.focus();
        } else if (e.key === "ArrowLeft") {
          e.preventDefault();
          controls[at - 1]!.focus();
        }
      }
      return;
    }
    const keys: Record<string, Step> = {
      ArrowDown: "down",
      ArrowUp: "up",
      Home: "first",
      End: "last",
    };
    if (keys[e.key]) {
      e.preventDefault();
      step(key, keys[e.key]!, e.shiftKey);
    } else if (e.key === "ArrowRight") {
      e.preventDefault();
      controlsOf(row)[0]?.focus();
    } else if (e.key === "ContextMenu" || (e.key === "F10" && e.shiftKey)) {
      e.preventDefault();
      const r = row.getBoundingClientRect();
      openMenuAt(key, r.left + 48, r.bottom, row);
    }
  };

  const onRowClick = (e: MouseEvent, entry: FileEntry) => {
    const key = keyOf(entry);
    if (e.shiftKey) ex.setSelection(selectRange(ex.selection(), order(), key));
    else if (e.ctrlKey || e.metaKey) ex.setSelection(toggle(ex.selection(), key));
    else ex.setSelection(selectOnly(key));
    focusRow(key);
  };

  const headings: { field?: SortField; label: string; class: string }[] = [
    { field: "name", label: "Name", class: "col-name" },
    { label: "Kind", class: "col-kind" },
    { label: "Used in", class: "col-used" },
    { field: "size", label: "Size", class: "col-size" },
    { field: "updated_at", label: "Modified", class: "col-modified" },
  ];

  const allSelected = () =>
    props.rows.length > 0 && props.rows.every((r) => ex.selection().selected.has(keyOf(r)));

  return (
    <div
      ref={(el) => {
        grid = el;
        region(el);
      }}
      onFocusIn={() => (focusInside = true)}
      onFocusOut={(e) => {
        const to = e.relatedTarget as Node | null;
        if (to && !(e.currentTarget as HTMLElement).contains(to)) focusInside = false;
      }}
      class="files-grid"
      role="grid"
      aria-label="Files"
      aria-multiselectable="true"
      aria-rowcount={props.rows.length + 1}
    >
      <div class="files-row files-head" role="row">
        <span role="columnheader" class="col-select">
          <input
            type="checkbox"
            aria-label="Select all"
            checked={allSelected()}
            disabled={props.rows.length === 0}
            onChange={() =>
              allSelected() ? props.commands.selectNone() : props.commands.selectAll()
            }
          />
        </span>
        <For each={headings}>
          {(h) => (
            <span
              role="columnheader"
              class={h.class}
              aria-sort={h.field ? ariaSortOf(props.sort, h.field) : undefined}
            >
              <Show when={h.field} fallback={h.label}>
                <button
                  type="button"
                  class="files-sort-heading"
                  onClick={() => props.onSort(afterHeadingClick(props.sort, h.field!))}
                >
                  {h.label}
                  <span class="files-sort-arrow" aria-hidden="true">
                    {sortArrowOf(props.sort, h.field!)}
                  </span>
                </button>
              </Show>
            </span>
          )}
        </For>
        <span role="columnheader" class="col-options">
          <span class="sr-only">Options</span>
        </span>
      </div>
      <For each={order()}>
        {(rowKey, index) => {
          // Rows are keyed by kind and id, so a row whose data changes keeps its element (and focus).
          const entry = () => byKey().get(rowKey)!;
          const key = () => rowKey;
          const selected = () => ex.selection().selected.has(key());
          const [over, setOver] = createSignal(false);
          const isFolder = entry().kind === "folder";
          const prefetch = () => {
            if (isFolder) prefetchFolder(props.listingArgs(entry().id));
          };
          const used = () => {
            const e = entry();
            return e.kind === "file" ? usedInLinks(e.links) : undefined;
          };
          const kind = () => {
            const e = entry();
            return e.kind === "folder" ? "folder" : kindOf(e.contentType, e.name);
          };
          const sizeText = () => {
            const e = entry();
            return e.kind === "folder" ? itemCountText(e.itemCount) : formatSize(e.size);
          };
          return (
            <div
              ref={(el) => {
                rowElements.set(key(), el);
                onCleanup(() => rowElements.get(key()) === el && rowElements.delete(key()));
              }}
              role="row"
              class="files-row"
              classList={{ selected: selected(), "drop-target": over() }}
              aria-selected={selected()}
              aria-rowindex={index() + 2}
              tabindex={tabStop() === key() ? 0 : -1}
              data-key={key()}
              data-kind={entry().kind}
              draggable={ex.renaming() !== key()}
              onClick={(e) => onRowClick(e, entry())}
              onDblClick={() => ex.open(entry())}
              onKeyDown={(e) => onRowKeyDown(e, entry())}
              onFocus={(e) => {
                if (e.target === e.currentTarget) ex.setFocusKey(key());
                prefetch();
              }}
              onPointerEnter={prefetch}
              onContextMenu={(e) => {
                e.preventDefault();
                e.stopPropagation();
                openMenuAt(key(), e.clientX, e.clientY, e.currentTarget);
              }}
              onDragStart={(e) => {
                const moving = selected()
                  ? props.rows.filter((r) => ex.selection().selected.has(keyOf(r)))
                  : [entry()];
                startDrag(e, moving.map(movedOf));
              }}
              onDragEnd={endDrag}
              onDragOver={(e) => {
                if (!isFolder || !acceptsDrag(e, entry().id, props.parents)) return;
                e.preventDefault();
                e.stopPropagation();
                setOver(true);
              }}
              onDragLeave={(e) => {
                if (!(e.currentTarget as HTMLElement).contains(e.relatedTarget as Node))
                  setOver(false);
              }}
              onDrop={(e) => {
                setOver(false);
                if (!isFolder || !acceptsDrag(e, entry().id, props.parents)) return;
                e.preventDefault();
                e.stopPropagation();
                props.onDropEntries(entry().id, e);
              }}
            >
              <span role="gridcell" class="col-select">
                <input
                  type="checkbox"
                  tabindex="-1"
                  aria-label={`Select ${entry().name}`}
                  checked={selected()}
                  onClick={(e) => {
                    e.stopPropagation();
                    ex.setSelection(
                      e.shiftKey
                        ? selectRange(ex.selection(), order(), key())
                        : toggle(ex.selection(), key()),
                    );
                    ex.setFocusKey(key());
                  }}
                />
              </span>
              <span role="gridcell" class="col-name">
                <KindIcon kind={kind()} />
                <span class="files-name-text">
                  <Show
                    when={ex.renaming() === key()}
                    fallback={
                      <span class="files-name" title={entry().name}>
                        {entry().name}
                      </span>
                    }
                  >
                    <RenameField
                      entry={entry()}
                      onSave={(name) => {
                        void ex.rename(entry(), name);
                        focusRow(key());
                      }}
                      onCancel={() => {
                        ex.setRenaming(undefined);
                        focusRow(key());
                      }}
                    />
                  </Show>
                  <Show when={props.searching}>
                    <span class="files-where muted">in {props.folderName(entry().parentId)}</span>
                  </Show>
                </span>
              </span>
              <span role="gridcell" class="col-kind">
                {kind() === "folder" ? FOLDER_LABEL : kindLabel(kind() as FileKind)}
              </span>
              <span role="gridcell" class="col-used">
                <Show when={used()}>
                  {(u) => (
                    <>
                      <For each={u().shown}>
                        {(l) => (
                          <A
                            href={l.href}
                            title={l.tooltip}
                            tabindex="-1"
                            class="files-used-link"
                            onClick={(e) => e.stopPropagation()}
                          >
                            {l.title}
                          </A>
                        )}
                      </For>
                      <Show when={u().more}>
                        {(m) => (
                          <span class="files-used-more" title={m().tooltip}>
                            {m().text}
                          </span>
                        )}
                      </Show>
                    </>
                  )}
                </Show>
              </span>
              <span role="gridcell" class="col-size">
                {sizeText()}
              </span>
              <span
                role="gridcell"
                class="col-modified"
                title={dateOf(entry().updatedAt, modifiedTitle)}
              >
                {dateOf(entry().updatedAt, modifiedFormat)}
              </span>
              <span role="gridcell" class="col-options">
                <button
                  type="button"
                  class="icon-button files-options"
                  tabindex="-1"
                  aria-label={`Options for ${entry().name}`}
                  aria-haspopup="menu"
                  onClick={(e) => {
                    e.stopPropagation();
                    const r = e.currentTarget.getBoundingClientRect();
                    openMenuAt(key(), r.right - 8, r.bottom, e.currentTarget, true);
                  }}
                >
                  …
                </button>
              </span>
            </div>
          );
        }}
      </For>
    </div>
  );
}
