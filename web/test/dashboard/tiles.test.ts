import { expect, test } from "vitest";
import {
  addableTiles,
  dashboardTiles,
  movedLinks,
  tileCandidates,
} from "../../src/dashboard/tiles";

const candidates = tileCandidates(new Set(["/notes", "/files", "/docs", "/feedback", "/admin"]));

test("candidates: built areas in navigation order, then Docs, Vote and Feedback when routed", () => {
  expect(candidates.map((c) => c.link)).toEqual(["/notes", "/files", "/docs", "/feedback"]);
  expect(candidates[2]).toMatchObject({
    label: "Docs",
    description: "Learn how each part of Quorvantis works.",
  });
});

test.each([
  ["absent", undefined, ["/notes", "/files", "/docs", "/feedback"]],
  ["not a list", "x", ["/notes", "/files", "/docs", "/feedback"]],
  ["empty", [], []],
  [
    "repeated and unknown",
    ["/feedback", "/nope", "/feedback", 3, "/notes"],
    ["/feedback", "/notes"],
  ],
])("tiles: %s", (_name, setting, links) =>
  expect(dashboardTiles(setting, candidates).map((t) => t.link)).toEqual(links),
);

test("the add dialog lists what is not shown; moves keep every link", () => {
  const shown = dashboardTiles(["/files"], candidates);
  expect(addableTiles(shown, candidates).map((t) => t.link)).toEqual([
    "/notes",
    "/docs",
    "/feedback",
  ]);
  expect(movedLinks(["a", "b", "c"], 0, 2)).toEqual(["b", "c", "a"]);
  expect(movedLinks(["a", "b", "c"], 2, 0)).toEqual(["c", "a", "b"]);
});
