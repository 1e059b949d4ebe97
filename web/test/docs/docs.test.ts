import { describe, expect, test } from "vitest";
import { tableOfContents, pageForRoute } from "../../src/docs/contents";
import { bundledPages, pageFrom, rewriteLinks, slugOf } from "../../src/docs/pages";
import { fillPlaceholders, inlineCode, type PlaceholderSource } from "../../src/docs/placeholders";

describe("link rewriting", () => {
  test.each([
    ["[Tags](notes/index.md#tags)", "[Tags](/docs/notes#tags)"],
    ["[W](notes/writing.md)", "[W](/docs/notes/writing)"],
    ["[Home](index.md)", "[Home](/docs)"],
    ["[Up](../notes/index.md)", "[Up](../notes/index.md)"],
    ["[Web](https://example.com/a.md)", "[Web](https://example.com/a.md)"],
    ["[Odd](no tes.md)", "[Odd](no tes.md)"],
    ['[T](files/uploading.md "Uploading")', '[T](/docs/files/uploading "Uploading")'],
  ])("%s", (input, expected) => expect(rewriteLinks(input)).toBe(expected));
});

test.each([
  ["welcome.md", "welcome"],
  ["notes/index.md", "notes"],
  ["index.md", ""],
  ["notes/writing.md", "notes/writing"],
])("slug of %s is %s", (path, slug) => expect(slugOf(path)).toBe(slug));

describe("the page for a route", () => {
  const slugs = new Set([
    "welcome",
    "dashboard",
    "notes",
    "notes/writing",
    "fitness",
    "fitness/plans",
    "projects",
  ]);
  test.each([
    ["/", "dashboard"],
    ["/docs", "welcome"],
    ["/docs/", "welcome"],
    ["/docs/notes/writing", "notes/writing"],
    ["/fitness/plans/create", "fitness/plans"],
    ["/notes/3f1c2b", "notes"],
    ["/projects/p1/items/i1", "projects"],
    ["/account/settings", "welcome"],
  ])("%s gives %s", (route, slug) => expect(pageForRoute(route, slugs)).toBe(slug));
});

test("contents: area index pages by title, each with its pages by title; top-level pages apart", () => {
  const pages = bundledPages({
    "/docs/welcome.md": "# Welcome",
    "/docs/notes/index.md": "# Notes",
    "/docs/notes/writing.md": "# Writing notes",
    "/docs/notes/customizing.md": "# Customizing notes",
    "/docs/files/index.md": "# Files",
    "/docs/files/uploading.md": "no heading here",
    "/docs/dashboard/index.md": "```\n# not a title\n```\n# Dashboard",
  });
  expect(pages.find((p) => p.slug === "welcome")?.section).toBeUndefined();
  expect(pages.find((p) => p.slug === "files/uploading")?.title).toBe("files/uploading");
  const toc = tableOfContents(pages);
  expect(toc.map((s) => s.index.title)).toEqual(["Dashboard", "Files", "Notes"]);
  expect(toc[2].pages.map((p) => p.title)).toEqual(["Customizing notes", "Writing notes"]);
  expect(pageFrom("notes/index.md", "# Notes").section).toBe("notes");
});

describe("placeholders", () => {
  const source: PlaceholderSource = {
    keysOf: (id) =>
      ({
        "app.search.open": ["Ctrl+K"],
        "notes.completion.start": ["⌥`"],
        "x.pipe": ["|"],
        "x.none": [],
      })[id],
    category: (name) =>
      name === "Notes"
        ? [
            { title: "Show suggestions", keys: ["⌥`"] },
            { title: "A | B", keys: ["|", "Ctrl+|"] },
            { title: "Unbound one", keys: [] },
          ]
        : undefined,
  };
  test.each([
    ["{{key:app.search.open}}", "`Ctrl+K`"],
    ["{{key:notes.completion.start}}", "`` ⌥` ``"],
    ["{{key:x.none}}", "unbound"],
    ["{{key:nope}}", "{{key:nope}}"],
    ["{{shortcuts:Nope}}", "{{shortcuts:Nope}}"],
  ])("%s", (input, expected) => expect(fillPlaceholders(input, source)).toBe(expected));
  test("a table escapes pipes in cells and fences backquotes", () => {
    expect(fillPlaceholders("{{shortcuts:Notes}}", source).split("\n")).toEqual([
      "| Keys | What it does |",
      "| --- | --- |",
      "| `` ⌥` `` | Show suggestions |",
      "| `\\|` or `Ctrl+\\|` | A \\| B |",
      "| unbound | Unbound one |",
    ]);
  });
  test.each([
    ["a", "`a`"],
    ["`", "`` ` ``"],
    ["a``b", "``` a``b ```"],
  ])("inline code of %s", (text, code) => expect(inlineCode(text)).toBe(code));
});
