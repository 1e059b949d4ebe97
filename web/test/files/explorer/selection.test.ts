import { describe, expect, it } from "vitest";
import {
  emptySelection,
  keepListed,
  moveByKey,
  selectAll,
  selectOnly,
  selectRange,
  toggle,
  type Selection,
} from "../../../src/files/selection";

const order = ["a", "b", "c", "d", "e"];
const picked = (s: Selection) => [...s.selected].sort();

describe("clicks", () => {
  it("a plain click selects one row and anchors there", () => {
    const s = selectOnly("c");
    expect(picked(s)).toEqual(["c"]);
    expect(s.anchor).toBe("c");
  });

  it("a toggling click adds a row and moves the anchor; toggling it off keeps the anchor", () => {
    const on = toggle(selectOnly("a"), "c");
    expect(picked(on)).toEqual(["a", "c"]);
    expect(on.anchor).toBe("c");
    const off = toggle(on, "a");
    expect(picked(off)).toEqual(["c"]);
    expect(off.anchor).toBe("c");
  });

  it.each([
    ["downwards from the anchor", selectOnly("b"), "d", ["b", "c", "d"]],
    ["upwards from the anchor", selectOnly("d"), "a", ["a", "b", "c", "d"]],
    ["onto the anchor itself", selectOnly("c"), "c", ["c"]],
    ["from the last toggled row", toggle(selectOnly("a"), "e"), "c", ["c", "d", "e"]],
    ["without an anchor: the row alone", emptySelection, "b", ["b"]],
    ["with an anchor that left the list", { selected: new Set(["x"]), anchor: "x" }, "b", ["b"]],
  ])("a shift click %s", (_name, start, key, expected) => {
    expect(picked(selectRange(start, order, key))).toEqual(expected);
  });

  it("shift clicks around one anchor replace the range instead of growing it", () => {
    const first = selectRange(selectOnly("c"), order, "e");
    const second = selectRange(first, order, "a");
    expect(picked(second)).toEqual(["a", "b", "c"]);
    expect(second.anchor).toBe("c");
  });
});

describe("rows that leave the list", () => {
  it("leave the selection and take the anchor with them", () => {
    const s = keepListed(selectRange(selectOnly("b"), order, "d"), ["a", "c", "d"]);
    expect(picked(s)).toEqual(["c", "d"]);
    expect(s.anchor).toBeUndefined();
  });

  it("leave an unchanged selection as the same value", () => {
    const s = selectAll(order);
    expect(keepListed(s, order)).toBe(s);
  });
});

describe("the keyboard", () => {
  it.each([
    ["Down", "b", "down", "c"],
    ["Down on the last row", "e", "down", "e"],
    ["Up on the first row", "a", "up", "a"],
    ["Home", "d", "first", "a"],
    ["End", "b", "last", "e"],
    ["Down from nowhere", undefined, "down", "a"],
    ["Up from nowhere", undefined, "up", "e"],
  ] as const)("%s moves the focus and selects that row", (_n, from, step, to) => {
    const r = moveByKey(selectOnly("a"), order, from, step, false);
    expect(r.focus).toBe(to);
    expect(picked(r.selection)).toEqual([to]);
  });

  it("Shift extends from the anchor as the focus moves, and shrinks back", () => {
    let s = selectOnly("b");
    let focus: string | undefined = "b";
    for (const step of ["down", "down"] as const) {
      ({ selection: s, focus } = moveByKey(s, order, focus, step, true));
    }
    expect(picked(s)).toEqual(["b", "c", "d"]);
    ({ selection: s, focus } = moveByKey(s, order, focus, "up", true));
    expect(picked(s)).toEqual(["b", "c"]);
    ({ selection: s } = moveByKey(s, order, focus, "first", true));
    expect(picked(s)).toEqual(["a", "b"]);
  });

  it("Shift without an anchor anchors at the row the focus leaves", () => {
    const r = moveByKey(emptySelection, order, "c", "down", true);
    expect(picked(r.selection)).toEqual(["c", "d"]);
  });

  it("an empty list goes nowhere", () => {
    expect(moveByKey(emptySelection, [], undefined, "down", false).focus).toBeUndefined();
  });
});
