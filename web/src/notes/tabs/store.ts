/**
 * The page's one notes layout. It lives in memory for the page and is written to storage 300 ms
 * after a change and on pagehide, only while "Restore open tabs" is on; other browser tabs'
 * writes are never read back. Closed tabs go onto the recently-closed stack.
 */
import { createSignal, untrack } from "solid-js";
import { readJson, writeJson } from "../../lib/core/storage";
import { pushClosed, reopenClosed } from "./closed";
import { initialLayout, insertNote, openTabIds, pruneLayout, type Change } from "./layout";
import { findGroup } from "./tree";
import { layoutForStorage, restoreLayout } from "./restore";
import type { ClosedTab, Layout } from "./types";

export const LAYOUT_KEY = "notes-layout";
export const OPEN_TABS_KEY = "notes-open-tabs";
const WRITE_DELAY_MS = 300;

const [current, setLayout] = createSignal<Layout>(initialLayout());
/** The layout, read without subscribing: the store's own reads never make callers depend on it. */
const layout = () => untrack(current);
let closedStack: ClosedTab[] = [];
let persist = false;
let started = false;
let timer: ReturnType<typeof setTimeout> | undefined;
/** Notes seen in the tree during this visit: only these can count as gone. */
const seen = new Set<string>();
let present: ReadonlySet<string> = new Set();

/** Whether a note still exists, as far as this visit knows: gone only once seen and vanished. */
export function noteExists(noteId: string): boolean {
  return present.has(noteId) || !seen.has(noteId);
}

function write(): void {
  timer = undefined;
  if (!persist) return;
  try {
    writeJson(LAYOUT_KEY, layoutForStorage(layout()));
    writeJson(OPEN_TABS_KEY, openTabIds(layout()));
  } catch {
    // Storage write errors are ignored.
  }
}

function schedule(): void {
  if (!persist) return;
  if (timer !== undefined) clearTimeout(timer);
  timer = setTimeout(write, WRITE_DELAY_MS);
}

if (typeof window !== "undefined") {
  window.addEventListener("pagehide", () => {
    if (timer !== undefined) clearTimeout(timer);
    write();
  });
}

export const tabsLayout = current;

/** Applies a change (or a new layout); closed tabs go onto the recently-closed stack. */
export function applyLayout(change: Change | Layout): Layout {
  const next = "layout" in change ? change.layout : change;
  if ("closed" in change && change.closed.length)
    closedStack = pushClosed(closedStack, change.closed);
  if (next !== layout()) {
    setLayout(next);
    schedule();
  }
  return next;
}

/**
 * Starts the page's layout once the account's settings are known: with restoring on, the
 * stored layout (or open-tab list) is read back; off, the page starts empty and writes nothing.
 */
export function startLayout(restore: boolean): void {
  persist = restore;
  if (started) return;
  started = true;
  if (restore) setLayout(restoreLayout(readJson(LAYOUT_KEY, null), readJson(OPEN_TABS_KEY, null)));
}

/** Turning the setting on or off while the page runs. */
export function setLayoutPersisted(on: boolean): void {
  persist = on;
  if (on) schedule();
}

/** The tree as now known: tabs and history entries of notes seen this visit that vanished go. */
export function pruneToTree(inTree: ReadonlySet<string>): void {
  present = inTree;
  for (const id of inTree) seen.add(id);
  applyLayout(pruneLayout(layout(), noteExists));
}

/** Closes the tabs of notes just trashed, at once. */
export function closeNotes(ids: readonly string[]): ClosedTab[] {
  const gone = new Set(ids);
  for (const id of ids) seen.add(id);
  present = new Set([...present].filter((id) => !gone.has(id)));
  const change = pruneLayout(layout(), (id) => !gone.has(id));
  applyLayout(change);
  return change.closed;
}

/** Puts closed tabs back where they were (an undone trash): their group, else the focused one. */
export function reopenTabs(closed: readonly ClosedTab[]): void {
  let l = layout();
  for (const c of [...closed].reverse()) {
    seen.add(c.noteId);
    present = new Set([...present, c.noteId]);
    const g = findGroup(l, c.groupId) ? c.groupId : l.focused;
    l = insertNote(l, g, c.noteId, c.index).layout;
  }
  applyLayout(l);
}

export function reopenClosedTab(exists: (noteId: string) => boolean): boolean {
  const r = reopenClosed(layout(), closedStack, exists);
  if (!r) return false;
  closedStack = r.stack;
  applyLayout(r.layout);
  return true;
}

/** For tests: the store as a fresh page has it. */
export function resetLayoutForTests(): void {
  setLayout(initialLayout());
  closedStack = [];
  persist = false;
  started = false;
  seen.clear();
  present = new Set();
}
