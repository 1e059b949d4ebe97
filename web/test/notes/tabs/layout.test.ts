import { describe, expect, it } from "vitest";
import { pushClosed, reopenClosed } from "../../../src/notes/tabs/closed";
import { editingGroup, isReadOnlyIn } from "../../../src/notes/tabs/editing";
import { dropIndex, dropZone } from "../../../src/notes/tabs/geometry";
import { pruneHistory, recordEntry } from "../../../src/notes/tabs/history";
import {
  closeGroup,
  closeOthers,
  closeTab,
  cycleGroup,
  dropOnEdge,
  initialLayout,
  insertNote,
  moveTab,
  openNote,
  openTabIds,
  pruneLayout,
  resetSizes,
  resizeSplit,
  splitGroup,
  stepGroupHistory,
  togglePin,
} from "../../../src/notes/tabs/layout";
import { layoutForStorage, readStoredLayout, restoreLayout } from "../../../src/notes/tabs/restore";
import { depthOf, findGroup, focusedGroup, groupsOf, tabCount } from "../../../src/notes/tabs/tree";
import type { Edge, Group, Layout, Split } from "../../../src/notes/tabs/types";

/** A one-group layout holding these tabs, the first active. */
function withTabs(...tabs: string[]): Layout {
  let l = initialLayout();
  for (const t of tabs) l = openNote(l, "g1", t, true).layout;
  return tabs.length ? openNote(l, "g1", tabs[0]!).layout : l;
}

const g = (l: Layout, id = l.focused): Group => findGroup(l, id)!;
const ids = (l: Layout) => groupsOf(l.root).map((x) => x.id);

describe("opening and inserting", () => {
  it.each([
    ["plain open replaces the active tab", false, false, ["b", "x"], "b"],
    ["a new tab appends", true, false, ["a", "x", "b"], "b"],
    ["a pinned active tab is never replaced", false, true, ["a", "x", "b"], "b"],
  ])("%s", (_, newTab, pin, tabs, active) => {
    let l = withTabs("a", "x");
    if (pin) l = togglePin(l, "g1", "a");
    l = openNote(l, "g1", "b", newTab).layout;
    expect(g(l).tabs).toEqual(tabs);
    expect(g(l).active).toBe(active);
  });

  it("an open note is activated, not added twice", () => {
    const l = openNote(withTabs("a", "b"), "g1", "b", true).layout;
    expect(g(l).tabs).toEqual(["a", "b"]);
    expect(g(l).active).toBe("b");
  });

  it.each([
    ["at an index", "c", 1, ["a", "c", "b"]],
    ["never before pinned tabs", "c", 0, ["a", "c", "b"]],
    ["a note the group has moves", "b", 0, ["a", "b", "x"]],
  ])("insert %s", (_, note, index, tabs) => {
    let l = withTabs("a", "x", "b");
    if (note === "c") l = closeTab(l, "g1", "x").layout;
    l = togglePin(l, "g1", "a");
    l = insertNote(l, "g1", note, index).layout;
    expect(g(l).tabs).toEqual(tabs);
    expect(g(l).active).toBe(note);
  });

  it("pinned tabs lead in pinning order", () => {
    let l = withTabs("a", "b", "c");
    l = togglePin(l, "g1", "c");
    l = togglePin(l, "g1", "b");
    expect(g(l).tabs).toEqual(["c", "b", "a"]);
    l = togglePin(l, "g1", "c");
    expect(g(l).tabs).toEqual(["b", "c", "a"]);
    expect(g(l).pinned).toEqual(["b"]);
  });
});

describe("closing", () => {
  it.each([
    ["the next tab becomes active", ["a", "b", "c"], "b", "c"],
    ["the previous one at the end", ["a", "b", "c"], "c", "b"],
  ])("%s", (_, tabs, close, active) => {
    let l = withTabs(...tabs);
    l = activateIn(l, close);
    const c = closeTab(l, "g1", close);
    expect(g(c.layout).active).toBe(active);
    expect(c.closed).toEqual([{ noteId: close, groupId: "g1", index: tabs.indexOf(close) }]);
  });

  it("closing the last tab of the only group leaves an empty group", () => {
    const c = closeTab(withTabs("a"), "g1", "a");
    expect(c.layout.root).toMatchObject({ kind: "group", id: "g1", tabs: [], active: null });
  });

  it("close others keeps pinned tabs", () => {
    let l = togglePin(withTabs("a", "b", "c"), "g1", "c");
    const c = closeOthers(l, "g1", "a");
    expect(g(c.layout).tabs).toEqual(["c", "a"]);
    expect(c.closed.map((x) => x.noteId)).toEqual(["b"]);
    l = c.layout;
  });

  it("close group: the only one is emptied and unpinned; otherwise removed with focus passed on", () => {
    const one = closeGroup(togglePin(withTabs("a", "b"), "g1", "a"), "g1");
    expect(g(one.layout)).toMatchObject({ tabs: [], pinned: [], active: null });
    expect(one.closed).toHaveLength(2);
    let l = splitGroup(withTabs("a"), "g1", "right", "b").layout;
    l = splitGroup(l, "g1", "right", "c").layout;
    expect(ids(l)).toEqual(["g1", "g4", "g2"]);
    l = closeGroup(l, "g4").layout;
    expect(ids(l)).toEqual(["g1", "g2"]);
    expect(l.focused).toBe("g2");
  });
});

function activateIn(l: Layout, note: string): Layout {
  return openNote(l, l.focused, note).layout;
}

describe("splitting", () => {
  it("a split in the parent's direction joins it and halves the share", () => {
    let l = splitGroup(withTabs("a"), "g1", "right").layout;
    expect(l.root).toMatchObject({ kind: "split", direction: "horizontal", sizes: [0.5, 0.5] });
    l = splitGroup(l, "g2", "left", "c").layout;
    const s = l.root as Split;
    expect(s.children.map((c) => c.id)).toEqual(["g1", "g4", "g2"]);
    expect(s.sizes).toEqual([0.5, 0.25, 0.25]);
    expect(l.focused).toBe("g4");
  });

  it("a split across makes a nested split", () => {
    let l = splitGroup(withTabs("a"), "g1", "right", "b").layout;
    l = splitGroup(l, "g2", "bottom", "c").layout;
    expect(depthOf(l.root)).toBe(3);
    expect(ids(l)).toEqual(["g1", "g2", "g4"]);
  });

  it("splitting a group 12 times creates only 11 new groups", () => {
    let l = withTabs("a");
    for (let i = 0; i < 12; i++) l = splitGroup(l, "g1", "right", `n${i}`).layout;
    expect(groupsOf(l.root)).toHaveLength(12);
    expect(l.root.kind === "split" && l.root.children).toHaveLength(12);
  });

  it("nesting stops at 8 levels: alternating splits never reach a layout restore rejects", () => {
    let l = withTabs("a");
    for (let i = 0; i < 11; i++) {
      const edge: Edge = i % 2 ? "bottom" : "right";
      l = splitGroup(l, l.focused, edge, `n${i}`).layout;
    }
    // Splits across stop at depth 8; splits along the deepest split still join it.
    expect(depthOf(l.root)).toBe(8);
    expect(groupsOf(l.root)).toHaveLength(10);
    expect(readStoredLayout(JSON.parse(JSON.stringify(layoutForStorage(l))))).toEqual(l);
  });
});

describe("dragging", () => {
  it.each([
    ["reorders within unpinned", "c", 1, ["p", "c", "b"]],
    ["keeps unpinned out of the pinned", "c", 0, ["p", "c", "b"]],
    ["moves right past a tab", "c", 3, ["p", "b", "c"]],
  ])("within a group %s", (_, note, index, tabs) => {
    let l = togglePin(withTabs("p", "b", "c"), "g1", "p");
    l = moveTab(l, "g1", note, "g1", index).layout;
    expect(g(l, "g1").tabs).toEqual(tabs);
  });

  it("between groups the source picks its next tab and the target activates", () => {
    let l = splitGroup(withTabs("a", "b"), "g1", "right", "c").layout;
    l = moveTab(l, "g1", "a", "g2", 0).layout;
    expect(g(l, "g1")).toMatchObject({ tabs: ["b"], active: "b" });
    expect(g(l, "g2")).toMatchObject({ tabs: ["a", "c"], active: "a" });
    expect(l.focused).toBe("g2");
  });

  it("a group's only tab dropped on its own edge does nothing", () => {
    const l = withTabs("a");
    expect(dropOnEdge(l, "g1", "a", "g1", "right").layout).toBe(l);
  });

  it("an edge drop splits and removes the tab from the source", () => {
    const l = dropOnEdge(withTabs("a", "b"), "g1", "b", "g1", "bottom").layout;
    expect(l.root).toMatchObject({ kind: "split", direction: "vertical" });
    expect(groupsOf(l.root).map((x) => x.tabs)).toEqual([["a"], ["b"]]);
  });

  it("an edge drop at 12 groups leaves the tab where it was", () => {
    let l = withTabs("a", "b");
    for (let i = 0; i < 11; i++) l = splitGroup(l, "g1", "right", `n${i}`).layout;
    const before = l;
    l = dropOnEdge(l, "g1", "b", "g2", "bottom").layout;
    expect(l).toBe(before);
    expect(g(l, "g1").tabs).toContain("b");
  });

  it("an only tab dropped on an edge at 12 groups moves, since its group goes", () => {
    let l = withTabs("a");
    for (let i = 0; i < 11; i++) l = splitGroup(l, "g1", "right", `n${i}`).layout;
    const last = groupsOf(l.root).at(-1)!;
    l = dropOnEdge(l, last.id, last.tabs[0]!, "g1", "bottom").layout;
    expect(groupsOf(l.root)).toHaveLength(12);
    expect(tabCount(l.root)).toBe(12);
  });

  it.each([
    [[10, 50, 90], 0, 0],
    [[10, 50, 90], 30, 1],
    [[10, 50, 90], 95, 3],
  ])("drop index over centres %j at %i is %i", (centres, x, index) => {
    expect(dropIndex(centres, x)).toBe(index);
  });

  it.each([
    [10, 50, "left"],
    [90, 50, "right"],
    [50, 5, "top"],
    [50, 99, "bottom"],
    [50, 50, "center"],
    [23, 50, "center"],
    [22, 50, "left"],
    [5, 3, "top"],
  ])("drop zone at (%i, %i) is %s", (x, y, zone) => {
    expect(dropZone({ left: 0, top: 0, width: 100, height: 100 }, x, y)).toBe(zone);
  });
});

describe("sizes and focus", () => {
  const two = () => splitGroup(withTabs("a"), "g1", "right", "b").layout;
  it.each([
    [0.3, [0.8, 0.2]],
    [-0.9, [0.08, 0.92]],
    [0.9, [0.92, 0.08]],
  ])("resizing by %d gives %j, never below 8%", (delta, sizes) => {
    const l = resizeSplit(two(), "s3", 0, delta);
    (l.root as Split).sizes.forEach((s, i) => expect(s).toBeCloseTo(sizes[i]!));
  });

  it("reset sizes gives equal shares", () => {
    const l = resetSizes(resizeSplit(two(), "s3", 0, 0.3), "s3");
    expect((l.root as Split).sizes).toEqual([0.5, 0.5]);
  });

  it("cycling wraps in reading order", () => {
    const l = two();
    expect(cycleGroup(l, 1).focused).toBe("g1");
    expect(cycleGroup(l, -1).focused).toBe("g1");
    expect(cycleGroup(cycleGroup(l, 1), 1).focused).toBe("g2");
  });
});

describe("tab limit", () => {
  it("the 201st tab closes the leftmost unpinned inactive tab of the target group", () => {
    let l = initialLayout();
    for (let i = 0; i < 100; i++) l = openNote(l, "g1", `a${i}`, true).layout;
    l = splitGroup(l, "g1", "right", "b0").layout;
    for (let i = 1; i < 100; i++) l = openNote(l, "g2", `b${i}`, true).layout;
    l = togglePin(l, "g2", "b0");
    expect(tabCount(l.root)).toBe(200);
    const c = openNote(l, "g2", "new", true);
    expect(tabCount(c.layout.root)).toBe(200);
    expect(c.closed).toEqual([{ noteId: "b1", groupId: "g2", index: 1 }]);
    expect(g(c.layout, "g2").active).toBe("new");
  });

  it("with nothing closable in the target, the first group in reading order gives", () => {
    let l = initialLayout();
    for (let i = 0; i < 199; i++) l = openNote(l, "g1", `a${i}`, true).layout;
    l = togglePin(splitGroup(l, "g1", "right", "b0").layout, "g2", "b0");
    const c = openNote(l, "g2", "new", true);
    expect(c.closed.map((x) => x.noteId)).toEqual(["a0"]);
    expect(tabCount(c.layout.root)).toBe(200);
  });
});

describe("history", () => {
  it("Back then Forward returns to the later note", () => {
    let l = withTabs();
    for (const n of ["a", "b", "c"]) l = openNote(l, "g1", n).layout;
    l = stepGroupHistory(l, "g1", -1).layout;
    expect(g(l).active).toBe("b");
    l = stepGroupHistory(l, "g1", -1).layout;
    expect(g(l).active).toBe("a");
    l = stepGroupHistory(l, "g1", 1).layout;
    expect(g(l).active).toBe("b");
    expect(g(l).history.entries.map((e) => e.noteId)).toEqual(["a", "b", "c"]);
    l = stepGroupHistory(l, "g1", 1).layout;
    expect(g(l).active).toBe("c");
    expect(stepGroupHistory(l, "g1", 1).layout).toBe(l);
  });

  it.each([
    [
      "same note, same heading: nothing",
      [{ noteId: "a", heading: "x" }],
      { noteId: "a", heading: "x" },
      ["a#x"],
    ],
    ["same note, new heading: replaced", [{ noteId: "a" }], { noteId: "a", heading: "y" }, ["a#y"]],
    ["another note: appended", [{ noteId: "a" }], { noteId: "b" }, ["a", "b"]],
  ])("recording: %s", (_, entries, entry, out) => {
    const h = recordEntry({ entries, index: entries.length - 1 }, entry);
    expect(h.entries.map((e) => (e.heading ? `${e.noteId}#${e.heading}` : e.noteId))).toEqual(out);
  });

  it("recording drops forward entries and keeps 100", () => {
    let h = { entries: [{ noteId: "a" }, { noteId: "b" }], index: 0 };
    h = recordEntry(h, { noteId: "c" });
    expect(h.entries.map((e) => e.noteId)).toEqual(["a", "c"]);
    for (let i = 0; i < 120; i++) h = recordEntry(h, { noteId: `n${i}` });
    expect(h.entries).toHaveLength(100);
    expect(h.index).toBe(99);
  });

  it("pruning merges neighbours of one note", () => {
    const h = pruneHistory(
      { entries: ["a", "x", "a", "b"].map((noteId) => ({ noteId })), index: 3 },
      (n) => n !== "x",
    );
    expect(h).toEqual({ entries: [{ noteId: "a" }, { noteId: "b" }], index: 1 });
  });

  it("prune closes gone notes' tabs across groups", () => {
    let l = splitGroup(withTabs("a", "gone"), "g1", "right", "gone").layout;
    const c = pruneLayout(l, (n) => n !== "gone");
    l = c.layout;
    expect(groupsOf(l.root).map((x) => x.tabs)).toEqual([["a"]]);
    expect(c.closed).toHaveLength(2);
  });
});

describe("recently closed", () => {
  it("reopening skips a trashed note and notes open in the focused group", () => {
    let stack = pushClosed([], [{ noteId: "a", groupId: "g1", index: 0 }]);
    stack = pushClosed(stack, [{ noteId: "trashed", groupId: "g1", index: 1 }]);
    stack = pushClosed(stack, [{ noteId: "a", groupId: "g1", index: 2 }]);
    expect(stack.map((e) => e.noteId)).toEqual(["a", "trashed"]);
    stack = pushClosed(stack, [{ noteId: "open", groupId: "g1", index: 0 }]);
    const r = reopenClosed(withTabs("open", "z"), stack, (n) => n !== "trashed")!;
    expect(g(r.layout).tabs).toEqual(["open", "z", "a"]);
    expect(r.stack.map((e) => e.noteId)).toEqual(["trashed"]);
    expect(reopenClosed(r.layout, r.stack, (n) => n !== "trashed")).toBeUndefined();
  });

  it("keeps 20", () => {
    let stack = pushClosed([], []);
    for (let i = 0; i < 25; i++)
      stack = pushClosed(stack, [{ noteId: `n${i}`, groupId: "g1", index: 0 }]);
    expect(stack).toHaveLength(20);
    expect(stack[0]!.noteId).toBe("n24");
  });
});

describe("one editor per note", () => {
  it.each([
    ["the focused group edits", "g2", "g2"],
    ["else the first in reading order", "g3", "g1"],
  ])("%s", (_, focused, editor) => {
    let l = splitGroup(withTabs("a"), "g1", "right", "a").layout;
    l = splitGroup(l, "g2", "right", "c").layout;
    l = { ...l, focused };
    expect(editingGroup(l, "a")).toBe(editor);
    expect(isReadOnlyIn(l, editor === "g1" ? "g2" : "g1")).toBe(true);
    expect(isReadOnlyIn(l, "g3")).toBe(false);
  });
});

describe("restore", () => {
  const group = (id: string, tabs: string[], extra: object = {}) => ({
    kind: "group",
    id,
    tabs,
    ...extra,
  });
  const split = (id: string, children: unknown[], direction = "horizontal") => ({
    kind: "split",
    id,
    direction,
    children,
    sizes: children.map(() => 1 / children.length),
  });
  const v2 = (root: unknown, focused = "g1", seq = 2) => ({ v: 2, root, focused, seq });

  it("a valid layout: modes read as live, seq raised, active gets its history entry", () => {
    const l = readStoredLayout(
      v2(
        split("s1", [
          group("g1", ["a", "a", "b"], { mode: "edit", active: "b", pinned: ["b", "z"] }),
          group("g7", ["c"], { mode: "source" }),
        ]),
        "g7",
        3,
      ),
    )!;
    expect(l.seq).toBe(8);
    expect(l.focused).toBe("g7");
    expect(g(l, "g1")).toMatchObject({
      tabs: ["b", "a"],
      pinned: ["b"],
      active: "b",
      mode: "live",
    });
    expect(g(l, "g1").history).toEqual({ entries: [{ noteId: "b" }], index: 0 });
    expect(g(l, "g7").mode).toBe("source");
  });

  it.each([
    ["a duplicate node id", v2(split("s1", [group("g1", ["a"]), group("g1", ["b"])]))],
    [
      "13 groups",
      v2(
        split(
          "s1",
          Array.from({ length: 13 }, (_, i) => group(`g${i + 1}`, [`n${i}`])),
        ),
      ),
    ],
    [
      "201 tabs",
      v2(
        group(
          "g1",
          Array.from({ length: 201 }, (_, i) => `n${i}`),
        ),
      ),
    ],
    ["the wrong version", { ...v2(group("g1", ["x"])), v: 1 }],
    [
      "a split of one valid child",
      v2(split("s1", [group("g1", ["x"]), { kind: "nope", id: "q" }])),
    ],
    ["a bad direction", v2(split("s1", [group("g1", ["x"]), group("g2", ["y"])], "diagonal"))],
    ["an id too long", v2(group("g".repeat(65), ["x"]))],
  ])("%s falls back to the open-tab list", (_, stored) => {
    expect(readStoredLayout(stored)).toBeUndefined();
    const l = restoreLayout(stored, ["a", "b", "a", 7]);
    expect(l.root).toMatchObject({ id: "g1", tabs: ["a", "b"], active: "a" });
  });

  it("nesting beyond 8 levels is rejected", () => {
    let node: unknown = group("g0", ["x"]);
    for (let i = 1; i <= 8; i++)
      node = split(`s${i}`, [group(`g${i}`, [`n${i}`]), node], i % 2 ? "horizontal" : "vertical");
    expect(readStoredLayout(v2(node, "g0"))).toBeUndefined();
  });

  it("unreadable everything gives the initial layout", () => {
    expect(restoreLayout("junk", { not: "a list" })).toEqual(initialLayout());
  });

  it("histories are clamped and bad entries dropped", () => {
    const entries = [
      { noteId: "" },
      ...Array.from({ length: 120 }, (_, i) => ({ noteId: `n${i}` })),
    ];
    const l = readStoredLayout(v2(group("g1", ["n119"], { history: { entries, index: 500 } })))!;
    expect(g(l).history.entries).toHaveLength(100);
    expect(g(l).history.index).toBe(99);
  });

  it("a round trip keeps the layout and open tabs list the focused group first", () => {
    let l = splitGroup(withTabs("a", "b"), "g1", "bottom", "c").layout;
    l = setFocus(l, "g2");
    expect(readStoredLayout(JSON.parse(JSON.stringify(layoutForStorage(l))))).toEqual(l);
    expect(openTabIds(l)).toEqual(["c", "a", "b"]);
    expect(focusedGroup(l).id).toBe("g2");
  });
});

function setFocus(l: Layout, id: string): Layout {
  return { ...l, focused: id };
}
