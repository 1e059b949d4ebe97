import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../../memoryStorage";
import { resetStorageStateForTests } from "../../../src/lib/core/storage";
import { openNote, splitGroup } from "../../../src/notes/tabs/layout";
import {
  LAYOUT_KEY,
  OPEN_TABS_KEY,
  applyLayout,
  closeNotes,
  noteExists,
  pruneToTree,
  reopenClosedTab,
  reopenTabs,
  resetLayoutForTests,
  startLayout,
  tabsLayout,
} from "../../../src/notes/tabs/store";
import { groupsOf } from "../../../src/notes/tabs/tree";

let storage: MemoryStorage;
beforeEach(() => {
  vi.useFakeTimers();
  storage = new MemoryStorage();
  vi.stubGlobal("localStorage", storage);
  resetStorageStateForTests();
  resetLayoutForTests();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const tabsOf = () => groupsOf(tabsLayout().root).map((g) => g.tabs);

describe("the layout store", () => {
  it.each([
    ["on: written 300 ms after a change and read back", true],
    ["off: nothing is written or read", false],
  ])("restoring %s", (_, on) => {
    startLayout(on);
    applyLayout(openNote(tabsLayout(), "g1", "a").layout);
    applyLayout(splitGroup(tabsLayout(), "g1", "right", "b").layout);
    vi.advanceTimersByTime(299);
    expect(storage.getItem(LAYOUT_KEY)).toBeNull();
    vi.advanceTimersByTime(1);
    expect(storage.getItem(LAYOUT_KEY) !== null).toBe(on);
    if (on) expect(JSON.parse(storage.getItem(OPEN_TABS_KEY)!)).toEqual(["b", "a"]);
    storage.setItem(
      LAYOUT_KEY,
      JSON.stringify({
        v: 2,
        root: { kind: "group", id: "g1", tabs: ["x"] },
        focused: "g1",
        seq: 2,
      }),
    );
    resetLayoutForTests();
    startLayout(on);
    expect(tabsOf()).toEqual(on ? [["x"]] : [[]]);
  });

  it("prunes only notes seen in this visit's tree, and a trashed note is skipped on reopen", () => {
    startLayout(false);
    for (const n of ["a", "b", "never-seen"])
      applyLayout(openNote(tabsLayout(), "g1", n, true).layout);
    pruneToTree(new Set(["a", "b"]));
    expect(tabsOf()).toEqual([["a", "b", "never-seen"]]);
    pruneToTree(new Set(["a"]));
    expect(tabsOf()).toEqual([["a", "never-seen"]]);
    expect(noteExists("b")).toBe(false);
    const closed = closeNotes(["never-seen"]);
    expect(tabsOf()).toEqual([["a"]]);
    expect(reopenClosedTab(noteExists)).toBe(false);
    reopenTabs(closed);
    expect(tabsOf()).toEqual([["a", "never-seen"]]);
  });
});
