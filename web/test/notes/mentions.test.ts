import { describe, expect, it } from "vitest";
import { headingSlug, outlineOf } from "../../src/notes/outline";
import { findUnlinkedMention, linkUnlinkedMention } from "../../src/notes/mentions";

const ID = "0b8a7c5e-1111-4222-8333-444455556666";
const target = { id: ID, title: "Graph theory", aliases: ["graphs"] };

describe("linking an unlinked mention", () => {
  it.each([
    ["plain text", "I like Graph theory a lot.", `I like @[${ID}] a lot.`],
    ["another case becomes the alias", "graph THEORY is fun", `@[${ID}|graph THEORY] is fun`],
    ["an alias", "Some graphs here", `Some @[${ID}|graphs] here`],
    [
      "the earliest of title and alias",
      "graphs and Graph theory",
      `@[${ID}|graphs] and Graph theory`,
    ],
    [
      "past an occurrence in code",
      "`Graph theory` and Graph theory",
      `\`Graph theory\` and @[${ID}]`,
    ],
    ["after punctuation", "(Graph theory).", `(@[${ID}]).`],
  ])("replaces %s", (_name, body, want) => {
    expect(linkUnlinkedMention(body, target)).toBe(want);
  });

  it.each([
    ["inline code", "see `Graph theory` here"],
    ["a fenced block", "```\nGraph theory\n```\n"],
    ["indented code", "text\n\n    Graph theory\n"],
    ["a link", "[Graph theory](https://example.org)"],
    ["an image", "![Graph theory](https://example.org/a.png)"],
    ["a mention", `@[${ID}|Graph theory]`],
    ["a bare address", "https://example.org/Graph theory"],
    ["a glued letter", "xGraph theory"],
    ["a glued digit after", "Graph theory2"],
    ["an underscore", "_Graph theory_"],
    ["a backslash", "\\Graph theory"],
  ])("reports the mention gone when the only occurrence is in %s", (_name, body) => {
    expect(findUnlinkedMention(body, target.title, ["never"])).toBeUndefined();
  });

  it("skips terms with brackets or line breaks and empty ones", () => {
    expect(findUnlinkedMention("a [x] b", "[x]", ["", "a\nb"])).toBeUndefined();
  });

  it("treats the title as plain text, not a pattern", () => {
    expect(findUnlinkedMention("C++ (lang)", "C++ (lang)", [])).toMatchObject({ from: 0 });
    expect(findUnlinkedMention("Cxx", "C.x", [])).toBeUndefined();
  });
});

describe("outline", () => {
  it.each([
    ["Crème Brûlée!", "creme-brulee"],
    ["  Two  words ", "two-words"],
    ["Ünïcödé — test", "unicode-test"],
  ])("slugs %j as %j", (text, slug) => {
    expect(headingSlug(text)).toBe(slug);
  });

  it("finds ATX headings outside code, without closing marks", () => {
    const body = "# One #\ntext\n```\n# not\n```\n###### Six\n####### seven\n#nospace\n## \n";
    expect(outlineOf(body).map((h) => [h.level, h.text, h.line])).toEqual([
      [1, "One", 0],
      [6, "Six", 5],
    ]);
  });
});
