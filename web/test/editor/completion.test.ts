import { describe, expect, test } from "vitest";
import {
  cleanHeading,
  mentionQuery,
  rankBlocks,
  rankHeadings,
  rankNotes,
  resolveNoteRef,
  type CompletionNote,
} from "../../src/editor/completion";

describe("mention queries", () => {
  test.each([
    ["@phy", { at: 0, bracketed: false, query: "phy" }],
    ["see @[phy", { at: 4, bracketed: true, query: "phy" }],
    ["@", { at: 0, bracketed: false, query: "" }],
    [
      "@Physics#wav",
      { at: 0, bracketed: false, noteRef: "Physics", anchor: "heading", query: "wav" },
    ],
    [
      "@[Physics#^blo",
      { at: 0, bracketed: true, noteRef: "Physics", anchor: "block", query: "blo" },
    ],
    ["a @b @c", { at: 5, bracketed: false, query: "c" }],
    ["@ space", undefined],
    ["\\@esc", undefined],
    ["`@code", { at: 1, bracketed: false, query: "code" }],
    ["me@host", undefined],
    ["@a|b", undefined],
    ["@[a]b", undefined],
    ["@" + "x".repeat(61), undefined],
    ["@" + "x".repeat(60), { at: 0, bracketed: false, query: "x".repeat(60) }],
  ])("%j", (before, expected) => expect(mentionQuery(before)).toEqual(expected));

  test("an auto-paired backtick after the cursor makes it code", () => {
    expect(mentionQuery("`@code", "`@code`")).toBeUndefined();
  });
});

const note = (
  id: string,
  title: string,
  aliases: string[] = [],
  updatedAt = "2026-01-01T00:00:00.000Z",
  live = true,
): CompletionNote => ({
  id,
  title,
  aliases,
  updatedAt,
  live,
});

const notes = [
  note("1", "Physics of waves", ["Wave notes"], "2026-01-03T00:00:00.000Z"),
  note("2", "Waves", [], "2026-01-01T00:00:00.000Z"),
  note("3", "", ["[bad]", "Draft"], "2026-01-04T00:00:00.000Z"),
  note("4", "Wave trash", [], "2026-01-05T00:00:00.000Z", false),
  note("5", "Apples", ["Apples"], "2026-01-02T00:00:00.000Z"),
];

describe("note ranking", () => {
  test("an empty query lists live notes newest first", () => {
    expect(rankNotes(notes, "").map((o) => o.label)).toEqual([
      "Untitled",
      "Physics of waves",
      "Apples",
      "Waves",
    ]);
  });

  test("titles beat aliases with the same text, trashed notes never show", () => {
    const labels = rankNotes(notes, "wave").map((o) => [o.label, o.alias !== undefined]);
    expect(labels).toEqual([
      ["Wave notes", true],
      ["Waves", false],
      ["Physics of waves", false],
    ]);
  });

  test("an alias scores 0.5 below its raw score", () => {
    const tie = [note("a", "Zeta one"), note("b", "Other", ["Zeta one"])];
    expect(rankNotes(tie, "zeta").map((o) => o.note.id)).toEqual(["a", "b"]);
    const reversed = [note("b", "Other", ["Zeta one"]), note("a", "Zeta one")];
    expect(rankNotes(reversed, "zeta").map((o) => o.note.id)).toEqual(["a", "b"]);
  });

  test("aliases with brackets or equal to the title are not offered", () => {
    const labels = rankNotes(notes, "bad apples draft").map((o) => o.label);
    expect(labels).not.toContain("[bad]");
    expect(rankNotes(notes, "apples").filter((o) => o.alias)).toEqual([]);
  });

  test("at most 30 options", () => {
    const many = Array.from({ length: 40 }, (_, i) => note(String(i), "Note " + i));
    expect(rankNotes(many, "note")).toHaveLength(30);
    expect(rankNotes(many, "")).toHaveLength(30);
  });

  test.each([
    ["Physics of waves", "1"],
    ["physics OF waves", "1"],
    ["wave notes", "1"],
    ["Wave trash", undefined],
    ["Waves", "2"],
    ["nothing", undefined],
  ])("a # query names %j", (ref, id) => expect(resolveNoteRef(notes, ref)?.id).toBe(id));

  test("a title wins over another note's alias", () => {
    const both = [note("x", "Other", ["Target"]), note("y", "Target")];
    expect(resolveNoteRef(both, "target")?.id).toBe("y");
  });

  test("an id names a live note", () => {
    const id = "0b7f6a2e-1c3d-4e5f-8a9b-0c1d2e3f4a5b";
    expect(resolveNoteRef([note(id, "T")], id.toUpperCase())?.id).toBe(id);
  });
});

describe("headings and blocks", () => {
  test("headings are cleaned and keep document order on ties", () => {
    expect(cleanHeading("A [link] | with   pipes")).toBe("A link with pipes");
    const hs = [
      { level: 2, text: "Setup b" },
      { level: 1, text: "Setup a" },
      { level: 3, text: "Other" },
    ];
    expect(rankHeadings(hs, "setup").map((h) => h.text)).toEqual(["Setup b", "Setup a"]);
  });

  test("blocks match on text or id, and an empty preview shows the id", () => {
    const bs = [
      { id: "abc123", text: "First paragraph" },
      { id: "tbl", text: "" },
    ];
    expect(rankBlocks(bs, "first").map((b) => b.id)).toEqual(["abc123"]);
    expect(rankBlocks(bs, "tbl").map((b) => b.text)).toEqual(["^tbl"]);
  });
});
