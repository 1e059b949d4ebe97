import { describe, expect, it } from "vitest";
import {
  canMove,
  folderPath,
  moveDestinations,
  parentMapOf,
  type Moved,
} from "../../../src/files/moves";
import type { Folder } from "../../../src/files/types";

// course/{week 2, Week 10/{slides}}, archive; ids are the names.
const folders: Folder[] = [
  { id: "course", name: "course", parentId: null },
  { id: "week10", name: "Week 10", parentId: "course" },
  { id: "week2", name: "week 2", parentId: "course" },
  { id: "slides", name: "slides", parentId: "week10" },
  { id: "archive", name: "Archive", parentId: null },
];
const parents = parentMapOf(folders);
const folder = (id: string, parentId: string | null): Moved => ({ kind: "folder", id, parentId });
const file = (id: string, parentId: string | null): Moved => ({ kind: "file", id, parentId });

describe("whether a move is allowed", () => {
  it.each([
    ["nothing to move", [], "archive", false],
    ["a file to another folder", [file("f", null)], "course", true],
    ["a file where it already is", [file("f", "course")], "course", false],
    [
      "everything already there, at the top",
      [file("f", null), folder("archive", null)],
      null,
      false,
    ],
    ["some already there, some not", [file("f", "course"), file("g", null)], "course", true],
    ["a folder into itself", [folder("course", null)], "course", false],
    ["a folder into its child", [folder("course", null)], "week2", false],
    ["a folder into a grandchild", [folder("course", null)], "slides", false],
    ["a folder into a sibling", [folder("week2", "course")], "week10", true],
    ["a folder up to the top", [folder("slides", "week10")], null, true],
    [
      "a batch where one folder would go into itself",
      [file("f", null), folder("week10", "course")],
      "slides",
      false,
    ],
  ] as const)("%s", (_n, items, destination, allowed) => {
    expect(canMove(items, destination, parents)).toBe(allowed);
  });

  it("ends on a parent cycle instead of looping", () => {
    const looped = parentMapOf([
      { id: "x", name: "x", parentId: "y" },
      { id: "y", name: "y", parentId: "x" },
    ]);
    expect(canMove([folder("z", null)], "x", looped)).toBe(true);
  });
});

describe("the move dialog's destinations", () => {
  const names = (d: ReturnType<typeof moveDestinations>) =>
    d.map((x) => `${"  ".repeat(x.depth)}${x.name}${x.disabled ? " (disabled)" : ""}`);

  it("lists My files, then the tree sorted by name with numbers by value and case ignored", () => {
    expect(names(moveDestinations(folders, [file("f", "archive")]))).toEqual([
      "My files",
      "  Archive (disabled)",
      "  course",
      "    week 2",
      "    Week 10",
      "      slides",
    ]);
  });

  it("disables a folder's own subtree and the folder it is in", () => {
    const d = moveDestinations(folders, [folder("week10", "course")]);
    expect(d.filter((x) => x.disabled).map((x) => x.folderId)).toEqual([
      "course",
      "week10",
      "slides",
    ]);
  });

  it("shows a folder whose parent is not listed at the top", () => {
    const d = moveDestinations([{ id: "lost", name: "lost", parentId: "gone" }], [file("f", null)]);
    expect(d.map((x) => [x.name, x.depth])).toEqual([
      ["My files", 0],
      ["lost", 1],
    ]);
  });
});

describe("the path to a folder", () => {
  it.each([
    ["the top", null, []],
    ["a deep folder", "slides", ["course", "Week 10", "slides"]],
    ["an unknown folder", "nowhere", []],
  ] as const)("of %s", (_n, id, expected) => {
    expect(folderPath(id, folders).map((f) => f.name)).toEqual(expected);
  });
});
