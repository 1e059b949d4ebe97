/**
 * Reading a stored layout back. Stored data is untrusted: anything that does not validate is
 * dropped, and a layout that breaks a limit or repeats a node id is rejected as a whole, when
 * the stored list of open tabs (or else the initial layout) is used instead.
 */
import { recordEntry, currentEntry } from "./history";
import { emptyGroup, initialLayout } from "./layout";
import { normalise } from "./normalise";
import { depthOf, groupsOf, mapGroups, tabCount } from "./tree";
import {
  HISTORY_MAX,
  ID_MAX,
  MAX_DEPTH,
  MAX_GROUPS,
  MAX_TABS,
  type Group,
  type History,
  type HistoryEntry,
  type Layout,
  type LayoutNode,
  type Mode,
} from "./types";

export const LAYOUT_VERSION = 2;

const isId = (v: unknown): v is string =>
  typeof v === "string" && v.length >= 1 && v.length <= ID_MAX;

class Invalid extends Error {}

function readMode(v: unknown): Mode | undefined {
  if (v === "source") return "source";
  if (v === "live" || v === "edit" || v === "view") return "live";
  return undefined;
}

function readHistory(v: unknown): History {
  const h = (v && typeof v === "object" ? v : {}) as { entries?: unknown; index?: unknown };
  const raw = Array.isArray(h.entries) ? h.entries : [];
  const all: HistoryEntry[] = [];
  let index =
    typeof h.index === "number" && Number.isFinite(h.index) ? Math.trunc(h.index) : raw.length - 1;
  raw.forEach((e, i) => {
    const x = (e && typeof e === "object" ? e : {}) as { noteId?: unknown; heading?: unknown };
    if (!isId(x.noteId)) {
      if (i < index) index -= 1;
      return;
    }
    all.push(
      typeof x.heading === "string"
        ? { noteId: x.noteId, heading: x.heading }
        : { noteId: x.noteId },
    );
  });
  const drop = Math.max(0, all.length - HISTORY_MAX);
  const entries = all.slice(drop);
  index = Math.max(entries.length ? 0 : -1, Math.min(entries.length - 1, index - drop));
  return { entries, index };
}

function readNode(v: unknown, ids: Set<string>): LayoutNode | undefined {
  if (!v || typeof v !== "object") return undefined;
  const n = v as Record<string, unknown>;
  if (!isId(n.id)) return undefined;
  if (ids.has(n.id)) throw new Invalid("duplicate id");
  ids.add(n.id);
  if (n.kind === "group") {
    const tabs = [...new Set((Array.isArray(n.tabs) ? n.tabs : []).filter(isId))];
    const pinned = [...new Set((Array.isArray(n.pinned) ? n.pinned : []).filter(isId))].filter(
      (t) => tabs.includes(t),
    );
    const ordered = [...pinned, ...tabs.filter((t) => !pinned.includes(t))];
    const active = isId(n.active) && tabs.includes(n.active) ? n.active : (ordered[0] ?? null);
    const mode = readMode(n.mode);
    const g: Group = {
      ...emptyGroup(n.id),
      tabs: ordered,
      pinned,
      active,
      stacked: n.stacked === true,
      history: readHistory(n.history),
    };
    return mode ? { ...g, mode } : g;
  }
  if (n.kind === "split") {
    if (n.direction !== "horizontal" && n.direction !== "vertical") return undefined;
    const raw = Array.isArray(n.children) ? n.children : [];
    const sizesIn = Array.isArray(n.sizes) ? n.sizes : [];
    const children: LayoutNode[] = [];
    const sizes: number[] = [];
    raw.forEach((c, i) => {
      const child = readNode(c, ids);
      if (!child) return;
      children.push(child);
      sizes.push(sizesIn[i] as number);
    });
    if (children.length < 2) return undefined;
    return { kind: "split", id: n.id, direction: n.direction, children, sizes };
  }
  return undefined;
}

function idNumbers(node: LayoutNode): number[] {
  const own = Number(/^[gs](\d+)$/.exec(node.id)?.[1] ?? 0);
  return node.kind === "group" ? [own] : [own, ...node.children.flatMap(idNumbers)];
}

/** A stored `notes-layout` value as a layout, or undefined when it does not validate. */
export function readStoredLayout(stored: unknown): Layout | undefined {
  if (!stored || typeof stored !== "object") return undefined;
  const s = stored as { v?: unknown; root?: unknown; focused?: unknown; seq?: unknown };
  if (s.v !== LAYOUT_VERSION) return undefined;
  let root: LayoutNode | undefined;
  try {
    root = readNode(s.root, new Set());
  } catch (e) {
    if (e instanceof Invalid) return undefined;
    throw e;
  }
  if (!root) return undefined;
  const groups = groupsOf(root);
  if (groups.length > MAX_GROUPS || depthOf(root) > MAX_DEPTH || tabCount(root) > MAX_TABS)
    return undefined;
  const focused =
    isId(s.focused) && groups.some((g) => g.id === s.focused) ? s.focused : groups[0]!.id;
  const storedSeq = typeof s.seq === "number" && Number.isFinite(s.seq) ? Math.trunc(s.seq) : 0;
  const seq = Math.max(storedSeq, 1 + Math.max(...idNumbers(root)), 2);
  const n = normalise({ root, focused, seq });
  // Each group's active note is its current history entry.
  const withHistory = mapGroups(n.root, (g) =>
    g.active !== null && currentEntry(g.history)?.noteId !== g.active
      ? { ...g, history: recordEntry(g.history, { noteId: g.active }) }
      : g,
  );
  return { ...n, root: withHistory };
}

/** A stored `notes-open-tabs` list as a one-group layout, or undefined. */
export function layoutFromOpenTabs(stored: unknown): Layout | undefined {
  if (!Array.isArray(stored)) return undefined;
  const tabs = [...new Set(stored.filter(isId))].slice(0, MAX_TABS);
  if (tabs.length === 0) return undefined;
  const first = tabs[0]!;
  return {
    root: {
      ...emptyGroup("g1"),
      tabs,
      active: first,
      history: recordEntry({ entries: [], index: -1 }, { noteId: first }),
    },
    focused: "g1",
    seq: 2,
  };
}

/** The layout to start with: the stored layout, else the open-tab list, else the initial one. */
export function restoreLayout(storedLayout: unknown, storedTabs: unknown): Layout {
  return readStoredLayout(storedLayout) ?? layoutFromOpenTabs(storedTabs) ?? initialLayout();
}

/** The layout as it is stored under `notes-layout`. */
export function layoutForStorage(layout: Layout): unknown {
  return { v: LAYOUT_VERSION, root: layout.root, focused: layout.focused, seq: layout.seq };
}
