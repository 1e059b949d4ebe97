/**
 * The layout operations. Each takes a layout and returns a new, normalised one; closing
 * operations also return the tabs they closed, for the recently-closed stack. An operation that
 * would break a limit (groups, nesting, tabs) returns the layout it was given.
 */
import { EMPTY_HISTORY, currentEntry, pruneHistory, recordEntry, stepHistory } from "./history";
import { normalise, normaliseSizes } from "./normalise";
import {
  depthOf,
  findGroup,
  findSplit,
  groupsOf,
  mapGroup,
  mapGroups,
  mapNode,
  parentOf,
  tabCount,
} from "./tree";
import {
  MAX_DEPTH,
  MAX_GROUPS,
  MAX_TABS,
  MIN_SHARE,
  type ClosedTab,
  type Direction,
  type Edge,
  type Group,
  type Layout,
  type Mode,
} from "./types";

export interface Change {
  layout: Layout;
  closed: ClosedTab[];
}

export function initialLayout(): Layout {
  return { root: emptyGroup("g1"), focused: "g1", seq: 2 };
}

export function emptyGroup(id: string): Group {
  return {
    kind: "group",
    id,
    tabs: [],
    active: null,
    pinned: [],
    stacked: false,
    history: EMPTY_HISTORY,
  };
}

const unchanged = (layout: Layout): Change => ({ layout, closed: [] });

function withinLimits(layout: Layout): boolean {
  return (
    groupsOf(layout.root).length <= MAX_GROUPS &&
    depthOf(layout.root) <= MAX_DEPTH &&
    tabCount(layout.root) <= MAX_TABS
  );
}

/**
 * Keeps the tab count within the limit after `noteId` was added to group `target`: the
 * leftmost unpinned inactive tab is closed, from the target group first, then in reading
 * order. With no such tab the change is refused.
 */
function makeRoom(before: Layout, after: Layout, target: string, noteId: string): Change {
  let layout = after;
  const closed: ClosedTab[] = [];
  while (tabCount(layout.root) > MAX_TABS) {
    const groups = groupsOf(layout.root);
    const order = [
      ...groups.filter((g) => g.id === target),
      ...groups.filter((g) => g.id !== target),
    ];
    let victim: ClosedTab | undefined;
    for (const g of order) {
      const index = g.tabs.findIndex(
        (t) => t !== g.active && !g.pinned.includes(t) && !(g.id === target && t === noteId),
      );
      if (index >= 0) {
        victim = { noteId: g.tabs[index]!, groupId: g.id, index };
        break;
      }
    }
    if (!victim) return unchanged(before);
    const v = victim;
    layout = mapGroup(layout, v.groupId, (g) => ({
      ...g,
      tabs: g.tabs.filter((t) => t !== v.noteId),
    }));
    closed.push(v);
  }
  return { layout: normalise(layout), closed };
}

function finish(before: Layout, after: Layout, added?: { group: string; note: string }): Change {
  const n = normalise(after);
  if (groupsOf(n.root).length > MAX_GROUPS || depthOf(n.root) > MAX_DEPTH) return unchanged(before);
  if (added && tabCount(n.root) > MAX_TABS) return makeRoom(before, n, added.group, added.note);
  if (!withinLimits(n) && tabCount(n.root) > tabCount(before.root)) return unchanged(before);
  return { layout: n, closed: [] };
}

function orderTabs(tabs: string[], pinned: string[]): string[] {
  return [...pinned, ...tabs.filter((t) => !pinned.includes(t))];
}

function show(g: Group, noteId: string, heading: string | undefined, record: boolean): Group {
  return {
    ...g,
    active: noteId,
    history: record ? recordEntry(g.history, { noteId, heading }) : g.history,
  };
}

/**
 * Opens a note in a group: an open tab is activated; otherwise a new tab is appended when one
 * is asked for or the active tab is pinned, else the note replaces the active tab.
 */
export function openNote(
  layout: Layout,
  groupId: string,
  noteId: string,
  newTab = false,
  heading?: string,
  record = true,
): Change {
  const g = findGroup(layout, groupId);
  if (!g) return unchanged(layout);
  const focused = { ...layout, focused: groupId };
  if (g.tabs.includes(noteId))
    return finish(
      layout,
      mapGroup(focused, groupId, (x) => show(x, noteId, heading, record)),
    );
  const append = newTab || g.active === null || g.pinned.includes(g.active);
  const next = mapGroup(focused, groupId, (x) => {
    const tabs = append ? [...x.tabs, noteId] : x.tabs.map((t) => (t === x.active ? noteId : t));
    return show({ ...x, tabs }, noteId, heading, record);
  });
  return finish(layout, next, { group: groupId, note: noteId });
}

/** Adds the note at the index (never before the pinned tabs; an open tab moves there). */
export function insertNote(layout: Layout, groupId: string, noteId: string, index: number): Change {
  const g = findGroup(layout, groupId);
  if (!g) return unchanged(layout);
  const at0 = g.tabs.indexOf(noteId);
  const wasPinned = g.pinned.includes(noteId);
  const rest = g.tabs.filter((t) => t !== noteId);
  const pinned = g.pinned.filter((t) => t !== noteId || wasPinned);
  let at = at0 >= 0 && index > at0 ? index - 1 : index;
  const low = wasPinned ? 0 : pinned.length;
  const high = wasPinned ? pinned.length - 1 : rest.length;
  at = Math.max(low, Math.min(high, Math.round(Number.isFinite(at) ? at : rest.length)));
  const tabs = [...rest.slice(0, at), noteId, ...rest.slice(at)];
  const pinnedOrder = wasPinned ? tabs.filter((t) => pinned.includes(t)) : pinned;
  const next = mapGroup({ ...layout, focused: groupId }, groupId, (x) =>
    show({ ...x, tabs, pinned: pinnedOrder }, noteId, undefined, true),
  );
  return finish(layout, next, at0 >= 0 ? undefined : { group: groupId, note: noteId });
}

export function activateTab(layout: Layout, groupId: string, noteId: string): Change {
  const g = findGroup(layout, groupId);
  if (!g || !g.tabs.includes(noteId)) return unchanged(layout);
  return finish(
    layout,
    mapGroup({ ...layout, focused: groupId }, groupId, (x) => show(x, noteId, undefined, true)),
  );
}

export function focusGroup(layout: Layout, groupId: string): Layout {
  return findGroup(layout, groupId) ? { ...layout, focused: groupId } : layout;
}

/** The group without these tabs; the active tab passes to the next tab, else the previous. */
function removeTabs(
  g: Group,
  notes: (t: string) => boolean,
): { group: Group; closed: ClosedTab[] } {
  const closed: ClosedTab[] = [];
  g.tabs.forEach((t, index) => {
    if (notes(t)) closed.push({ noteId: t, groupId: g.id, index });
  });
  if (closed.length === 0) return { group: g, closed };
  const tabs = g.tabs.filter((t) => !notes(t));
  let active = g.active;
  if (active !== null && notes(active)) {
    const at = g.tabs.indexOf(active);
    active =
      g.tabs.slice(at + 1).find((t) => !notes(t)) ??
      g.tabs
        .slice(0, at)
        .reverse()
        .find((t) => !notes(t)) ??
      null;
  }
  let history = g.history;
  if (active !== null && active !== g.active) history = recordEntry(history, { noteId: active });
  return {
    group: { ...g, tabs, active, pinned: g.pinned.filter((t) => !notes(t)), history },
    closed,
  };
}

function closeWhere(
  layout: Layout,
  groupId: string,
  which: (g: Group) => (t: string) => boolean,
): Change {
  const g = findGroup(layout, groupId);
  if (!g) return unchanged(layout);
  const { group, closed } = removeTabs(g, which(g));
  if (closed.length === 0) return unchanged(layout);
  return { layout: normalise(mapGroup(layout, groupId, () => group)), closed };
}

export function closeTab(layout: Layout, groupId: string, noteId: string): Change {
  return closeWhere(layout, groupId, () => (t) => t === noteId);
}

/** Closes every unpinned tab but this one, which becomes active. */
export function closeOthers(layout: Layout, groupId: string, noteId: string): Change {
  const g = findGroup(layout, groupId);
  if (!g || !g.tabs.includes(noteId)) return unchanged(layout);
  const c = closeWhere(layout, groupId, (x) => (t) => t !== noteId && !x.pinned.includes(t));
  return { layout: activateTab(c.layout, groupId, noteId).layout, closed: c.closed };
}

/** With one group: empties it and unpins all. Otherwise the group goes. */
export function closeGroup(layout: Layout, groupId: string): Change {
  const g = findGroup(layout, groupId);
  if (!g) return unchanged(layout);
  const closed = g.tabs.map((noteId, index) => ({ noteId, groupId, index }));
  const emptied = mapGroup(layout, groupId, (x) => ({ ...x, tabs: [], pinned: [], active: null }));
  return { layout: normalise(emptied), closed };
}

const directionOf = (edge: Edge): Direction =>
  edge === "left" || edge === "right" ? "horizontal" : "vertical";
const before = (edge: Edge) => edge === "left" || edge === "top";

/** The split done, without the limits checked. */
function splitRaw(layout: Layout, groupId: string, edge: Edge, noteId: string): Layout | undefined {
  const g = findGroup(layout, groupId);
  if (!g) return undefined;
  const id = `g${layout.seq}`;
  const fresh: Group = {
    ...emptyGroup(id),
    tabs: [noteId],
    active: noteId,
    history: recordEntry(EMPTY_HISTORY, { noteId }),
  };
  const direction = directionOf(edge);
  const parent = parentOf(layout.root, groupId);
  let root;
  let seq = layout.seq + 1;
  if (parent && parent.direction === direction) {
    root = mapNode(layout.root, parent.id, (n) => {
      if (n.kind !== "split") return n;
      const at = n.children.findIndex((c) => c.id === groupId);
      const half = n.sizes[at]! / 2;
      const children = n.children.slice();
      const sizes = n.sizes.slice();
      const pos = before(edge) ? at : at + 1;
      sizes[at] = half;
      children.splice(pos, 0, fresh);
      sizes.splice(pos, 0, half);
      return { ...n, children, sizes };
    });
  } else {
    const sid = `s${seq}`;
    seq += 1;
    root = mapNode(layout.root, groupId, (n) => ({
      kind: "split",
      id: sid,
      direction,
      children: before(edge) ? [fresh, n] : [n, fresh],
      sizes: [0.5, 0.5],
    }));
  }
  return { root, focused: id, seq };
}

/** A new group beside this one holding the note (by default the group's active note). */
export function splitGroup(layout: Layout, groupId: string, edge: Edge, noteId?: string): Change {
  const g = findGroup(layout, groupId);
  const note = noteId ?? g?.active ?? undefined;
  if (!g || !note || groupsOf(layout.root).length >= MAX_GROUPS) return unchanged(layout);
  const raw = splitRaw(layout, groupId, edge, note);
  return raw ? finish(layout, raw, { group: raw.focused, note }) : unchanged(layout);
}

/**
 * Moves a tab within a group (pinned tabs stay among the pinned, unpinned among the unpinned)
 * or to another group at the index (activating it there).
 */
export function moveTab(
  layout: Layout,
  from: string,
  noteId: string,
  to: string,
  index: number,
): Change {
  const src = findGroup(layout, from);
  const dst = findGroup(layout, to);
  if (!src || !dst || !src.tabs.includes(noteId)) return unchanged(layout);
  if (from === to) return insertNote(layout, to, noteId, index);
  const removed = removeTabs(src, (t) => t === noteId).group;
  const moved = mapGroup(layout, from, () => removed);
  if (dst.tabs.includes(noteId)) return finish(layout, activateTab(moved, to, noteId).layout);
  return insertNote(moved, to, noteId, index);
}

/**
 * Splits the target with the note and takes it out of its source. Nothing changes when the
 * note is its own group's only tab dropped on that group, or when the split cannot be made.
 */
export function dropOnEdge(
  layout: Layout,
  from: string,
  noteId: string,
  target: string,
  edge: Edge,
): Change {
  const src = findGroup(layout, from);
  if (!src || !src.tabs.includes(noteId) || !findGroup(layout, target)) return unchanged(layout);
  if (from === target && src.tabs.length === 1) return unchanged(layout);
  const raw = splitRaw(layout, target, edge, noteId);
  if (!raw) return unchanged(layout);
  const removed = mapGroup(raw, from, (g) => removeTabs(g, (t) => t === noteId).group);
  const n = normalise(removed);
  return withinLimits(n) ? { layout: n, closed: [] } : unchanged(layout);
}

/** Pinned tabs lead in pinning order; an unpinned tab goes first among the unpinned. */
export function togglePin(layout: Layout, groupId: string, noteId: string): Layout {
  return mapGroup(layout, groupId, (g) => {
    if (!g.tabs.includes(noteId)) return g;
    const pinned = g.pinned.includes(noteId)
      ? g.pinned.filter((t) => t !== noteId)
      : [...g.pinned, noteId];
    const rest = g.tabs.filter((t) => !pinned.includes(t) && t !== noteId);
    const tabs = g.pinned.includes(noteId)
      ? [...pinned, noteId, ...rest]
      : orderTabs(g.tabs, pinned);
    return { ...g, tabs, pinned };
  });
}

export function toggleStacked(layout: Layout, groupId: string): Layout {
  return mapGroup(layout, groupId, (g) => ({ ...g, stacked: !g.stacked }));
}

export function setMode(layout: Layout, groupId: string, mode: Mode): Layout {
  return mapGroup(layout, groupId, (g) => ({ ...g, mode }));
}

/** Focus on the next (1) or previous (-1) group in reading order, wrapping. */
export function cycleGroup(layout: Layout, step: number): Layout {
  const gs = groupsOf(layout.root);
  const at = gs.findIndex((g) => g.id === layout.focused);
  const n = gs.length;
  return { ...layout, focused: gs[(((at + step) % n) + n) % n]!.id };
}

/** Moves share across divider `divider` (between children divider and divider+1). */
export function resizeSplit(
  layout: Layout,
  splitId: string,
  divider: number,
  delta: number,
): Layout {
  const s = findSplit(layout.root, splitId);
  if (!s || divider < 0 || divider + 1 >= s.children.length || !Number.isFinite(delta))
    return layout;
  const pair = s.sizes[divider]! + s.sizes[divider + 1]!;
  if (pair < 2 * MIN_SHARE) return layout;
  const a = Math.min(pair - MIN_SHARE, Math.max(MIN_SHARE, s.sizes[divider]! + delta));
  const sizes = s.sizes.slice();
  sizes[divider] = a;
  sizes[divider + 1] = pair - a;
  return { ...layout, root: mapNode(layout.root, splitId, (n) => ({ ...n, sizes }) as typeof n) };
}

export function resetSizes(layout: Layout, splitId: string): Layout {
  const s = findSplit(layout.root, splitId);
  if (!s) return layout;
  const sizes = normaliseSizes([], s.children.length);
  return { ...layout, root: mapNode(layout.root, splitId, (n) => ({ ...n, sizes }) as typeof n) };
}

/** Steps the group's history without recording and shows that entry in the group. */
export function stepGroupHistory(layout: Layout, groupId: string, step: number): Change {
  const g = findGroup(layout, groupId);
  const h = g && stepHistory(g.history, step);
  if (!g || !h) return unchanged(layout);
  const entry = currentEntry(h)!;
  const moved = mapGroup(layout, groupId, (x) => ({ ...x, history: h }));
  return openNote(moved, groupId, entry.noteId, false, entry.heading, false);
}

/** Closes every tab whose note is gone, and drops such entries from the histories. */
export function pruneLayout(layout: Layout, alive: (noteId: string) => boolean): Change {
  const closed: ClosedTab[] = [];
  const root = mapGroups(layout.root, (g) => {
    const r = removeTabs(g, (t) => !alive(t));
    closed.push(...r.closed);
    const history = pruneHistory(r.group.history, alive);
    const same =
      history.index === r.group.history.index &&
      history.entries.length === r.group.history.entries.length;
    return same ? r.group : { ...r.group, history };
  });
  const pruned = closed.length === 0 && root === layout.root;
  return { layout: pruned ? layout : normalise({ ...layout, root }), closed };
}

/** The note ids open anywhere: the focused group's first, then the others' in reading order. */
export function openTabIds(layout: Layout): string[] {
  const gs = groupsOf(layout.root);
  const f = gs.find((g) => g.id === layout.focused);
  const ids = [...(f?.tabs ?? []), ...gs.filter((g) => g !== f).flatMap((g) => g.tabs)];
  return [...new Set(ids)];
}
