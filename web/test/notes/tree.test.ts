import { describe, expect, it } from "vitest";
import { acceptsDrop, moveTargets, parentMapOf, type Dragged } from "../../src/notes/tree/moves";
import { overlayRows, runsOf, type RowEdit } from "../../src/notes/tree/overlay";
import type { ChildRow, NoteFolder } from "../../src/notes/types";

const folder = (id: string, parentId: string | null, name = id): NoteFolder => ({
  id,
  parentId,
  name,
  createdAt: "",
  updatedAt: "",
});
// a ─ b ─ c, and d beside a
const folders = [folder("a", null), folder("b", "a"), folder("c", "b"), folder("d", null)];
const parents = parentMapOf(folders);

describe("drops", () => {
  const note: Dragged = { kind: "note", id: "n", folderId: "b" };
  const b: Dragged = { kind: "folder", id: "b", parentId: "a" };
  it.each([
    ["a note onto its own folder", note, "b", false],
    ["a note onto another folder", note, "c", true],
    ["a note onto the top level", note, null, true],
    ["a folder onto itself", b, "b", false],
    ["a folder onto its child", b, "c", false],
    ["a folder onto its current parent", b, "a", false],
    ["a folder onto a sibling tree", b, "d", true],
    ["a folder onto the top level", b, null, true],
    [
      "a top-level folder onto the top level",
      { kind: "folder", id: "a", parentId: null } as Dragged,
      null,
      false,
    ],
  ])("%s: %s", (_name, dragged, target, want) => {
    expect(acceptsDrop(dragged, target, parents)).toBe(want);
  });

  it("does not loop on a cycle in a stale tree", () => {
    const loop = parentMapOf([folder("x", "y"), folder("y", "x")]);
    expect(acceptsDrop({ kind: "folder", id: "z", parentId: null }, "x", loop)).toBe(true);
  });

  it("lists move targets without the current place, the folder itself or its descendants", () => {
    expect(
      moveTargets({ kind: "folder", id: "b", parentId: "a" }, folders).map((t) => t.label),
    ).toEqual(["Move to top level", "Move to d"]);
    expect(
      moveTargets({ kind: "note", id: "n", folderId: null }, folders).map((t) => t.folderId),
    ).toEqual(["a", "b", "c", "d"]);
  });
});

describe("local edits over a page", () => {
  const rows: ChildRow[] = [
    { kind: "folder", id: "f1", name: "F1", parentId: null },
    { kind: "note", id: "n1", title: "One", folderId: null },
    { kind: "note", id: "n2", title: "Two", folderId: null },
  ];
  it("shows new titles, hides rows that left, adds arrivals in their place", () => {
    const edits = new Map<string, RowEdit>([
      ["n1", { row: { kind: "note", id: "n1", title: "Uno", folderId: null } }],
      ["n2", { row: { kind: "note", id: "n2", title: "Two", folderId: "f1" } }],
      ["f2", { row: { kind: "folder", id: "f2", name: "F2", parentId: null } }],
      ["n3", { row: { kind: "note", id: "n3", title: "Three", folderId: null } }],
      ["n4", { row: { kind: "note", id: "n4", title: "Elsewhere", folderId: "f9" } }],
    ]);
    expect(overlayRows(null, rows, edits).map((r) => r.id)).toEqual(["f1", "f2", "n1", "n3"]);
    expect(overlayRows(null, rows, edits)[2]).toMatchObject({ title: "Uno" });
    expect(overlayRows("f1", [], edits).map((r) => r.id)).toEqual(["n2"]);
  });

  it("drops trashed rows", () => {
    const edits = new Map<string, RowEdit>([["f1", { row: rows[0], removed: true }]]);
    expect(overlayRows(null, rows, edits).map((r) => r.id)).toEqual(["n1", "n2"]);
  });

  it("groups consecutive notes into runs and leaves folders alone", () => {
    const mixed: ChildRow[] = [rows[1], rows[2], rows[0], rows[1]];
    expect(runsOf(mixed).map((r) => (r.kind === "folder" ? "F" : r.rows.length))).toEqual([
      2,
      "F",
      1,
    ]);
  });
});
