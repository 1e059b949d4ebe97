import { describe, expect, it } from "vitest";
import { folderPaths } from "../../../src/files/uploads/tree";

const tree = (...dirs: string[][]) =>
  dirs.map((directories) => ({ file: new File([], "f"), directories }));

describe("folders of a tree upload", () => {
  it.each([
    ["files at the top only", tree([], []), []],
    [
      "every prefix once, shortest first",
      tree(["course", "week1"], ["course"], ["course", "week2", "lab"]),
      [["course"], ["course", "week1"], ["course", "week2"], ["course", "week2", "lab"]],
    ],
    [
      "two dropped folders keep the order they came in",
      tree(["b", "x"], ["a"], ["b"]),
      [["b"], ["a"], ["b", "x"]],
    ],
    // Joined with "/" these two paths would be one folder.
    ["names holding a slash stay apart", tree(["a/b"], ["a", "b"]), [["a/b"], ["a"], ["a", "b"]]],
  ])("%s", (_what, files, paths) => {
    expect(folderPaths(files)).toEqual(paths);
  });
});
