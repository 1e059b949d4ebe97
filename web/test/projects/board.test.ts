import { describe, expect, it } from "vitest";
import { Temporal } from "temporal-polyfill";
import {
  collapsedAfter,
  columnsPayload,
  dueClass,
  dueText,
  markerShare,
  movesFrom,
  readCollapsed,
  stepped,
  trackedText,
  defaultColumnsProblem,
  withCollapsed,
  type Layout,
} from "../../src/projects/board";

const L = (o: Record<string, readonly string[]>): Layout =>
  Object.entries(o).map(([status, ids]) => ({ status, ids: [...ids] }));

describe("moves from layouts", () => {
  it.each([
    [
      "last card of Doing to the top of Done: one move",
      { "To do": [], Doing: ["x", "c"], Done: ["a", "b"] },
      { "To do": [], Doing: ["x"], Done: ["c", "a", "b"] },
      [{ itemId: "c", status: "Done", index: 0 }],
    ],
    ["no change: no moves", { A: ["1", "2"] }, { A: ["1", "2"] }, []],
    [
      "within a column, down",
      { A: ["1", "2", "3"] },
      { A: ["2", "3", "1"] },
      [
        { itemId: "2", status: "A", index: 0 },
        { itemId: "3", status: "A", index: 1 },
      ],
    ],
  ])("%s", (_, from, to, moves) => {
    expect(movesFrom(L(from), L(to))).toEqual(moves);
  });
});

describe("menu and keyboard moves", () => {
  const board = L({ A: ["1", "2"], B: ["3"], C: [] });
  it.each([
    ["1", "down", { A: ["2", "1"], B: ["3"], C: [] }],
    ["2", "up", { A: ["2", "1"], B: ["3"], C: [] }],
    ["2", "right", { A: ["1"], B: ["3", "2"], C: [] }],
    ["3", "left", { A: ["3", "1", "2"], B: [], C: [] }],
    ["1", "up", undefined],
    ["3", "down", undefined],
    ["1", "left", undefined],
  ] as const)("%s %s", (id, dir, want) => {
    expect(stepped(board, id, dir)).toEqual(want ? L(want) : undefined);
  });
});

describe("markers", () => {
  it("five columns share 0, 0.25, 0.5, 0.75, 1; one column is full", () => {
    expect([0, 1, 2, 3, 4].map((i) => markerShare(i, 5))).toEqual([0, 0.25, 0.5, 0.75, 1]);
    expect(markerShare(0, 1)).toBe(1);
  });
});

describe("due times", () => {
  const now = Temporal.Instant.from("2026-03-28T12:00:00Z");
  it.each([
    [23, "soon"],
    [25, "later"],
    [-1, "overdue"],
  ] as const)("%s hours away is %s", (h, want) => {
    expect(dueClass(now.add({ hours: h }).toString(), now)).toBe(want);
  });
  it("today, tomorrow, yesterday across a DST night in the account zone", () => {
    // Europe/Berlin springs forward in the night of 29 March 2026.
    const zone = "Europe/Berlin";
    const at = Temporal.Instant.from("2026-03-28T22:30:00Z"); // 23:30 local on the 28th
    expect(dueText("2026-03-29T08:00:00Z", at, zone)).toBe("Due Tomorrow, 10:00 AM");
    expect(dueText("2026-03-28T22:45:00Z", at, zone)).toBe("Due Today, 11:45 PM");
    expect(dueText("2026-03-27T10:00:00Z", at, zone)).toBe("Overdue, was due Yesterday, 11:00 AM");
    expect(dueText("2027-01-05T10:00:00Z", at, zone)).toBe("Due Jan 5, 2027, 11:00 AM");
  });
});

describe("the columns editor", () => {
  it("removing Review (3 cards) while renaming Doing to In progress", () => {
    const former = ["To do", "Doing", "Review", "Done"];
    const rows = [
      { former: "To do", name: "To do" },
      { former: "Doing", name: " In progress " },
      { former: "Done", name: "Done" },
    ];
    expect(columnsPayload(former, rows, { Review: 3 }, { Review: "Done" })).toEqual({
      ok: true,
      statuses: ["To do", "In progress", "Done"],
      renames: { Doing: "In progress", Review: "Done" },
      changed: true,
    });
    expect(columnsPayload(former, rows, { Review: 3 }, {})).toMatchObject({
      renames: { Review: "To do" },
    });
  });
  it.each([
    [[], "At least one status is required"],
    [["A", " a "], "Statuses must be unique"],
    [["A", " "], "Check the column names: each needs one, and no two can match."],
    [["x".repeat(51)], "Check the column names: each needs one, and no two can match."],
  ])("%j: %s", (names, message) => {
    const rows = names.map((name) => ({ name }));
    expect(columnsPayload([], rows, {}, {})).toEqual({ ok: false, message });
  });
  it("nothing changed sends nothing", () => {
    expect(columnsPayload(["A"], [{ former: "A", name: "A" }], {}, {})).toMatchObject({
      changed: false,
    });
  });
});

describe("collapsed columns", () => {
  it.each([
    [null, {}],
    ["not json", {}],
    ['["a"]', {}],
    ['{"p":["Done"],"q":[],"r":[1]}', { p: ["Done"] }],
  ])("reads %s", (raw, want) => expect(readCollapsed(raw)).toEqual(want));
  it("an empty list removes the project; renames follow, removed names go", () => {
    expect(withCollapsed({ p: ["A"] }, "p", [])).toEqual({});
    expect(
      collapsedAfter(["Doing", "Old"], ["To do", "In progress"], { Doing: "In progress" }),
    ).toEqual(["In progress"]);
  });
});

describe("texts", () => {
  it.each([
    [4800, "1 h 20 min"],
    [3600, "1 h"],
    [2700, "45 min"],
    [30, "30 s"],
    [0, "0 min"],
  ])("%s seconds read %s", (s, want) => expect(trackedText(s)).toBe(want));
  it.each([
    [[], "Enter at least one column"],
    [["A", " "], "A column can't be empty. Fill it in or remove it."],
    [["A"], undefined],
  ])("default columns %j", (names, want) => expect(defaultColumnsProblem(names)).toBe(want));
});
