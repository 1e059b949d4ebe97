import { snippetParts, switcherRows } from "../../src/notes/dialogs/switcherRows";
import type { NoteSummary } from "../../src/notes/types";
import { describe, expect, it } from "vitest";
import { fuzzyFilter } from "../../src/lib/core/fuzzy";
import {
  aliasProblem,
  cleanAlias,
  normaliseTag,
  tagProblem,
  tagSuggestions,
} from "../../src/notes/rules";
import { normaliseQuery, withRecentNote, withRecentSearch } from "../../src/notes/recent";

describe("tags", () => {
  it.each([
    ["  #Study ", "study"],
    ["@@##Mixed", "mixed"],
    ["\u00a0ÄRGER\u2003", "ärger"],
    ["a#b", "a#b"],
  ])("normalises %j to %j", (raw, want) => {
    expect(normaliseTag(raw)).toBe(want);
  });

  const twenty = Array.from({ length: 20 }, (_, i) => `t${i}`);
  it.each([
    ["", [], "Type a tag name."],
    ["two words", [], "Tags cannot contain spaces."],
    ["x".repeat(51), [], "Tags are at most 50 characters."],
    ["😀".repeat(50), [], undefined],
    ["study", ["Study"], "Already tagged “study”."],
    ["new", twenty, "At most 20 tags per note"],
    ["new", [...twenty.slice(0, 19), "T0"], undefined],
  ])("%j on a note tagged %j gives %j", (name, existing, want) => {
    expect(tagProblem(name, existing)).toBe(want);
  });
});

describe("aliases", () => {
  it.each([
    ["  [[Big]]   idea\t here ", "Big idea here"],
    ["x".repeat(120), "x".repeat(100)],
    ["[]", ""],
  ])("cleans %j to %j", (raw, want) => {
    expect(cleanAlias(raw)).toBe(want);
  });

  const twenty = Array.from({ length: 20 }, (_, i) => `a${i}`);
  it.each([
    ["", "Title", [], "Type an alias."],
    ["title", "Title", [], "That is already the note's title."],
    ["Other", "Title", ["other"], "“Other” is already an alias."],
    ["new", "Title", twenty, "At most 20 aliases per note"],
    ["new", "Title", ["x"], undefined],
  ])("%j for a note titled %j with %j gives %j", (alias, title, existing, want) => {
    expect(aliasProblem(alias, title, existing)).toBe(want);
  });
});

describe("recent searches", () => {
  it("never holds two queries that differ only in white space", () => {
    let list: string[] = [];
    for (const q of ["tag:math  sets", " tag:math sets ", "tag:math\tsets"])
      list = withRecentSearch(list, q);
    expect(list).toEqual(["tag:math sets"]);
  });

  it("moves a repeated query to the front and keeps at most 10", () => {
    let list: string[] = [];
    for (let i = 0; i < 12; i++) list = withRecentSearch(list, `q${i}`);
    list = withRecentSearch(list, "q5");
    expect(list).toHaveLength(10);
    expect(list[0]).toBe("q5");
    expect(list.filter((q) => q === "q5")).toHaveLength(1);
    expect(list).not.toContain("q0");
  });

  it("ignores a query that is only white space", () => {
    expect(withRecentSearch(["a"], "   ")).toEqual(["a"]);
    expect(normaliseQuery("  a \n b ")).toBe("a b");
  });
});

describe("recent notes", () => {
  it("keeps the 30 most recently shown, newest first, ignoring case of ids", () => {
    let list: string[] = [];
    for (let i = 0; i < 35; i++) list = withRecentNote(list, `id${i}`);
    list = withRecentNote(list, "ID10");
    expect(list).toHaveLength(30);
    expect(list[0]).toBe("id10");
    expect(list.filter((x) => x === "id10")).toHaveLength(1);
  });
});

const summary = (id: string, title: string, updatedAt: string, aliases: string[] = []) =>
  ({
    id,
    title,
    updatedAt,
    aliases,
    tags: [],
    folderId: null,
    version: 1,
    createdAt: updatedAt,
  }) as NoteSummary;

describe("quick switcher rows", () => {
  const notes = [
    summary("a", "Algebra", "2026-01-01"),
    summary("b", "Biology", "2026-03-01", ["Life science"]),
    summary("c", "", "2026-02-01"),
  ];
  it("lists recent notes first, then the rest newest first", () => {
    expect(switcherRows(notes, ["A"], "").map((r) => (r.kind === "note" ? r.id : "+"))).toEqual([
      "a",
      "b",
      "c",
    ]);
    expect(switcherRows(notes, [], "").map((r) => (r.kind === "note" ? r.id : "+"))).toEqual([
      "b",
      "c",
      "a",
    ]);
  });
  it("offers no create row when a note already has exactly that title", () => {
    expect(switcherRows(notes, [], "algebra").at(-1)).toMatchObject({ kind: "note", id: "a" });
    expect(switcherRows(notes, [], "untitled").some((r) => r.kind === "create")).toBe(false);
    expect(switcherRows(notes, [], "Algebra II").at(-1)).toEqual({
      kind: "create",
      title: "Algebra II",
    });
  });
  it("shows alias matches with the note they belong to", () => {
    expect(switcherRows(notes, [], "life")).toContainEqual({
      kind: "note",
      id: "b",
      label: "Life science",
      aliasOf: "Biology",
    });
  });
});

describe("search snippets", () => {
  it("splits matched runs", () => {
    expect(snippetParts("a \u0001graph\u0002 b")).toEqual([
      { text: "a ", match: false },
      { text: "graph", match: true },
      { text: " b", match: false },
    ]);
  });
});

describe("tag suggestions", () => {
  const rank = (items: readonly string[], q: string) =>
    fuzzyFilter(items, q, (t) => ({ primary: t }));
  it("leaves out tags on the note and offers a new tag last", () => {
    expect(tagSuggestions("#Ma", ["math", "maps", "art"], ["maps"], rank)).toEqual([
      { kind: "existing", name: "math" },
      { kind: "new", name: "ma" },
    ]);
  });
  it("offers no new tag for an existing name or an invalid one", () => {
    expect(tagSuggestions("math", ["math"], [], rank)).toEqual([
      { kind: "existing", name: "math" },
    ]);
    expect(tagSuggestions("two words", [], [], rank)).toEqual([]);
    expect(tagSuggestions("math", ["math"], ["math"], rank)).toEqual([]);
  });
  it("offers at most 20 existing tags", () => {
    const many = Array.from({ length: 30 }, (_, i) => `tag${i}`);
    expect(tagSuggestions("", many, [], rank)).toHaveLength(20);
  });
});
