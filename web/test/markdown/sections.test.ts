import "./support/entities";
import { describe, expect, test } from "vitest";
import { forgetSectionTrees, parseMarkdown, render, renderWhole } from "../../src/markdown/render";
import { sections } from "../../src/markdown/sections";

/** The tree without the root's own position, which only a whole parse has. */
function tree(text: string, sectionLength: number) {
  const { position: _, ...root } = parseMarkdown(text, sectionLength);
  return root;
}

/** Cut at every place a cut is allowed, and compare with one parse of the whole text. */
function expectSameAsWhole(text: string) {
  expect(tree(text, 1)).toEqual(tree(text, Number.POSITIVE_INFINITY));
}

const cases: [string, string][] = [
  ["paragraphs and headings", "# Title\n\nOne\n\nTwo\nstill two\n\n## Next\n\nThree\n"],
  ["a loose list stays one list", "- a\n\n- b\n\n  inside b\n\nafter\n"],
  ["an ordered list with blank lines", "1. one\n\n2. two\n\n10) ten\n\nend\n"],
  [
    "a fence with blank lines and column-one lines",
    "before\n\n```js\nconst a = 1;\n\nnot markdown\n\n# not a heading\n```\n\nafter\n",
  ],
  ["a tilde fence closed by a longer run", "~~~\n\ncode\n\n~~~~\n\nafter\n"],
  ["a fence never closed", "text\n\n```\n\n# inside to the end\n\n| a |\n|---|\n"],
  ["a backtick run with backticks after it is not a fence", "``` a ` b\n\ntext\n\nmore\n"],
  ["tables one after another", "| a | b |\n|---|---|\n| 1 | 2 |\n\n| c |\n|---|\n| 3 |\n\ntext\n"],
  ["quotes and callouts", "> [!tip] Tip\n> body\n\n> plain\n\nafter\n"],
  ["an indented code block over a blank line", "para\n\n    code\n\n    more code\n\nend\n"],
  ["windows line ends", "one\r\n\r\n```\r\n\r\nx\r\n```\r\n\r\ntwo\r\n"],
  ["a thematic break and a setext heading", "a\n\n---\n\nHeading\n===\n\nb\n"],
];

describe("sections parse as the whole does", () => {
  test.each(cases)("%s", (_, text) => expectSameAsWhole(text));

  test("a long generated note", () => {
    const unit = cases.map(([, t]) => t.replace(/\r/g, "")).join("\n");
    let text = "";
    for (let i = 0; text.length < 20000; i++) text += unit.replace(/one/g, `one ${i}`);
    expectSameAsWhole(text);
    expect(sections(text, 1000).length).toBeGreaterThan(5);
  });
});

describe("notes that are never cut", () => {
  test.each([
    [
      "a link reference definition",
      "[x]\n\n" + "para\n\n".repeat(50) + "[x]: https://example.com\n",
    ],
    ["a footnote definition", "a[^1]\n\n" + "para\n\n".repeat(50) + "[^1]: note\n"],
    ["an HTML comment holding blank lines", "<!--\n\n" + "para\n\n".repeat(50) + "-->\n"],
    ["a fence indented under a list item", "- item\n\n  ```\n" + "\npara\n".repeat(50) + "  ```\n"],
  ])("%s", (_, text) => {
    expect(sections(text, 1)).toEqual([{ from: 0, to: text.length, line: 1 }]);
    expectSameAsWhole(text);
  });
});

test("cuts fall only before a column-one line that follows a blank line", () => {
  const text = "a\n\nb\n- c\n\n- d\n\n  e\n\nf\n";
  const starts = sections(text, 1).map((s) => text.slice(s.from, s.from + 1));
  expect(starts).toEqual(["a", "b", "f"]);
  expect(sections(text, 1).map((s) => s.line)).toEqual([1, 3, 10]);
});

describe("after an edit, kept sections give what a fresh parse gives", () => {
  // A fixed generator, so a failure is the same on every run.
  let seed = 7;
  const next = (n: number) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const pieces = [
    "plain words",
    "",
    "# a heading",
    "- a list item",
    "```",
    "| x |",
    "|---|",
    "> quote",
    "$$",
    "math $x$ and ==mark==",
    "    indented",
    "1. first",
  ];

  test("random one-line edits of a long note", () => {
    const unit = cases.map(([, t]) => t.replace(/\r/g, "")).join("\n");
    let text = "";
    for (let i = 0; text.length < 5000; i++) text += unit.replace(/one/g, `one ${i}`);
    forgetSectionTrees();
    parseMarkdown(text, 300);
    for (let round = 0; round < 16; round++) {
      const lines = text.split("\n");
      const at = next(lines.length);
      const kind = next(3);
      if (kind === 0) lines[at] = pieces[next(pieces.length)];
      else if (kind === 1) lines.splice(at, 0, pieces[next(pieces.length)]);
      else lines.splice(at, 1);
      text = lines.join("\n");

      const kept = tree(text, 300);
      expect(kept).toEqual(tree(text, Number.POSITIVE_INFINITY));
      forgetSectionTrees();
      expect(tree(text, 300)).toEqual(kept);
    }
  }, 30000);

  test("a long note renders from kept sections as it does whole", () => {
    const id = "0b7f6a2e-1c3d-4e5f-8a9b-0c1d2e3f4a5b";
    const unit = `## Part\n\nText with @[${id}] and $x^2$ and ==mark==.\n\n| a |\n|---|\n| 1 |\n\n`;
    let text = unit.repeat(560);
    forgetSectionTrees();
    const live = new Map([[id, { title: "Target", state: "live" as const }]]);
    const trashed = new Map([[id, { title: "Target", state: "trashed" as const }]]);
    expect(render(text, { titles: live })).toBe(renderWhole(text, { titles: live }));
    const edits = [...pieces, "^own-id", "%%a comment%%", "@[" + id + "|alias]"];
    for (let round = 0; round < 4; round++) {
      const lines = text.split("\n");
      lines.splice(next(lines.length), 0, edits[next(edits.length)]);
      text = lines.join("\n");
      const titles = round % 2 ? trashed : live;
      expect(render(text, { titles })).toBe(renderWhole(text, { titles }));
    }
    // A block id alone on a line at a section's start still names the block before it.
    const cut = text.indexOf("\n## Part", text.length / 2) + 1;
    text = text.slice(0, cut) + "^own\n\n" + text.slice(cut);
    expect(render(text, { titles: live })).toBe(renderWhole(text, { titles: live }));
  }, 30000);
});
