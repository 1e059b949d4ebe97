import { describe, expect, test } from "vitest";
import { navEntries } from "../../src/lib/core/nav";
import { hitDestination, knownHits } from "../../src/search/kinds";
import { hasSnippetText, snippetParts } from "../../src/search/snippet";
import type { SearchHit } from "../../src/search/types";
import { paletteMoveKey } from "../../src/ui/palette/keys";
import { keptHighlight, paletteSections, type CommandItem } from "../../src/ui/palette/sections";

const commands: CommandItem[] = [
  {
    id: "app.help",
    title: "Keyboard shortcuts",
    category: "App",
    keywords: ["help"],
    shortcut: "?",
  },
  { id: "notes.new", title: "New note", category: "Notes", keywords: [] },
];
const hits: SearchHit[] = [
  {
    kind: "note",
    id: "n1",
    title: "Physics",
    snippet: "about \u0001quarks\u0002",
    matchedIn: "body",
  },
  { kind: "note", id: "n2", title: "Particles", matchedIn: "alias" },
  { kind: "mystery", id: "m1", title: "Unknown kind" },
];

describe("palette sections", () => {
  const sections = (text: string, debouncedText = text) =>
    paletteSections({ text, apps: navEntries, commands, hits, debouncedText }).map((s) => ({
      id: s.id,
      rows: s.rows.map((r) => r.title),
    }));
  test.each([
    [">", [{ id: "commands", rows: ["Keyboard shortcuts", "New note"] }]],
    ["> key", [{ id: "commands", rows: ["Keyboard shortcuts"] }]],
    ["", [{ id: "apps", rows: navEntries.map((e) => e.label) }]],
    ["   ", [{ id: "apps", rows: navEntries.map((e) => e.label) }]],
  ])("%j", (text, expected) => expect(sections(text)).toEqual(expected));

  test("text lists matching apps, commands and the known hits in the service's order", () => {
    expect(sections("note")).toEqual([
      { id: "apps", rows: ["Notes"] },
      { id: "commands", rows: ["New note"] },
      { id: "hits", rows: ["Physics", "Particles"] },
    ]);
    expect(sections("note", "").map((s) => s.id)).toEqual(["apps", "commands"]);
  });

  test("rows carry labels, subtitles and badges", () => {
    const all = paletteSections({
      text: "note",
      apps: navEntries,
      commands,
      hits,
      debouncedText: "note",
    });
    const rows = all.flatMap((s) => s.rows);
    expect(rows.map((r) => [r.label, r.subtitle])).toEqual([
      ["App", "Write things down in markdown."],
      ["Command", "Notes"],
      ["Note", undefined],
      ["Note", undefined],
    ]);
    expect(rows.filter((r) => r.type === "hit").map((r) => r.type === "hit" && r.badge)).toEqual([
      "In text",
      "Alias",
    ]);
  });
});

describe("hit kinds", () => {
  test("known kinds only, each with its destination", () => {
    expect(knownHits(hits).map((h) => h.id)).toEqual(["n1", "n2"]);
    expect(hitDestination(hits[0])).toBe("/notes/n1");
    expect(hitDestination(hits[2])).toBeUndefined();
  });
  test.each([
    ["card", "/flashcards/c%2F1/edit"],
    ["metric", "/metrics/c%2F1"],
    ["goal", "/goals/c%2F1"],
    ["workout_plan", "/fitness/plans/c%2F1/edit"],
    ["schedule", "/schedule/c%2F1/edit"],
  ])("%s hits lead to %s", (kind, path) => {
    expect(hitDestination({ kind, id: "c/1", title: "T" })).toBe(path);
  });
});

describe("snippets", () => {
  const parts = (s: string) =>
    snippetParts(s)
      .map((p) => (p.marked ? `[${p.text}]` : p.text))
      .join("");
  test.each([
    ["plain", "plain"],
    ["a \u0001b\u0002 c", "a [b] c"],
    ["open \u0001to the end", "open [to the end]"],
    ["stray\u0002 closer", "stray closer"],
    ["\u0001a\u0001b\u0002c", "[ab]c"],
    ["<b>not html</b> \u0001<i>\u0002", "<b>not html</b> [<i>]"],
    ["\u0001\u0002", ""],
  ])("%j", (input, expected) => expect(parts(input)).toBe(expected));
  test.each([
    ["\u0001\u0002", false],
    [" \u0001 \u0002 ", false],
    [undefined, false],
    ["x", true],
  ])("%j has text: %s", (s, has) => expect(hasSnippetText(s)).toBe(has));
});

describe("keys and highlight", () => {
  const key = (
    k: string,
    mods: Partial<Record<"ctrlKey" | "metaKey" | "altKey" | "shiftKey", boolean>> = {},
  ) =>
    paletteMoveKey({
      key: k,
      ctrlKey: false,
      metaKey: false,
      altKey: false,
      shiftKey: false,
      ...mods,
    });
  test.each([
    ["ArrowDown", {}, 1],
    ["ArrowUp", {}, -1],
    ["n", { ctrlKey: true }, 1],
    ["p", { ctrlKey: true }, -1],
    ["P", { ctrlKey: true }, -1],
    ["n", {}, 0],
    ["n", { metaKey: true }, 0],
    ["p", { ctrlKey: true, shiftKey: true }, 0],
  ] as const)("%s %j", (k, mods, step) => expect(key(k, mods)).toBe(step));

  test("late rows keep the row the user moved to; otherwise the first", () => {
    const rows = paletteSections({
      text: "note",
      apps: navEntries,
      commands,
      hits,
      debouncedText: "note",
    }).flatMap((s) => s.rows);
    expect(keptHighlight("command:notes.new", true, rows)).toBe(1);
    expect(keptHighlight("command:notes.new", false, rows)).toBe(0);
    expect(keptHighlight("gone", true, rows)).toBe(0);
  });
});
