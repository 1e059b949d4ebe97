import { createSignal } from "solid-js";
import type { RowEdit } from "../tree/overlay";
import type { ChildRow, TreeOrder } from "../types";

/** The explorer's session state: open folders, local edits, the rename in progress, its toast. */

const [openFolders, setOpenFolders] = createSignal<ReadonlyMap<string, boolean>>(new Map());
const [collapsedAll, setCollapsedAll] = createSignal(false);
const [edits, setEdits] = createSignal<ReadonlyMap<string, RowEdit & { at: number }>>(new Map());
let editClock = 0;
/** How long local edits stay laid over pages that were listed again, while those load. */
const EDITS_OUTLIVE_RELIST_MS = 2000;
const [renaming, setRenaming] = createSignal<string | undefined>();
const [toast, setToast] = createSignal<string | undefined>();
const [highlighted, setHighlighted] = createSignal<string | undefined>();
const [relist, setRelist] = createSignal(0);

export const explorer = {
  openFolders,
  collapsedAll,
  edits,
  renaming,
  toast,
  highlighted,
  relist,

  /** Whether a folder shows its rows: the user's choice, else whether it opened itself. */
  isOpen(folderId: string, opensItself: boolean): boolean {
    const chosen = openFolders().get(folderId);
    if (chosen !== undefined) return chosen;
    return !collapsedAll() && opensItself;
  },
  setOpen(folderId: string, open: boolean): void {
    setOpenFolders((m) => new Map(m).set(folderId, open));
  },
  collapseAll(): void {
    setOpenFolders(new Map());
    setCollapsedAll(true);
  },
  /** Lays a local edit over the pages until the next listing. */
  edit(row: ChildRow, removed = false): void {
    setEdits((m) => new Map(m).set(row.id, { row, removed, at: ++editClock }));
  },
  forget(id: string): void {
    setEdits((m) => {
      const n = new Map(m);
      n.delete(id);
      return n;
    });
  },
  /** Pages are listed again: once they are in, the service's rows hold the edits made so far. */
  relisted(): void {
    const upTo = editClock;
    setRelist((n) => n + 1);
    setTimeout(() => {
      setEdits((m) => new Map([...m].filter(([, e]) => e.at > upTo)));
    }, EDITS_OUTLIVE_RELIST_MS);
  },
  startRename: (id: string | undefined) => setRenaming(id),
  say(text: string | undefined): void {
    setToast(text);
  },
  highlight(id: string): void {
    setHighlighted(id);
    setTimeout(() => {
      if (highlighted() === id) setHighlighted(undefined);
    }, 2500);
  },
};

export const orderChoices: { value: TreeOrder; label: string }[][] = [
  [
    { value: "name_asc", label: "File name (A to Z)" },
    { value: "name_desc", label: "File name (Z to A)" },
  ],
  [
    { value: "modified_desc", label: "Modified time (new to old)" },
    { value: "modified_asc", label: "Modified time (old to new)" },
  ],
  [
    { value: "created_desc", label: "Created time (new to old)" },
    { value: "created_asc", label: "Created time (old to new)" },
  ],
];

export function isTreeOrder(v: unknown): v is TreeOrder {
  return orderChoices.some((pair) => pair.some((c) => c.value === v));
}
