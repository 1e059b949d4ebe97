import { describe, expect, it } from "vitest";
import type { TitleMap } from "../../src/markdown/titles";
import { outlineOf } from "../../src/notes/outline";
import {
  chipColors,
  contrast,
  luminance,
  parseHexColor,
} from "../../src/notes/sidePane/chipColors";
import {
  chipBlurAction,
  chipKeyAction,
  type ChipAction,
  type ChipField,
} from "../../src/notes/sidePane/chipRules";
import {
  mentionCountText,
  outgoingLinkPath,
  outgoingLinkText,
  snippetParts,
} from "../../src/notes/sidePane/linkTexts";
import {
  currentHeading,
  nestOutline,
  type OutlineNode,
} from "../../src/notes/sidePane/outlineTree";
import {
  clampPaneWidth,
  readPaneState,
  readPaneWidth,
  togglePane,
  widthForKey,
} from "../../src/notes/sidePane/paneState";
import type { OutgoingLink } from "../../src/notes/types";

const tag = (typed: string, chips: string[] = []): ChipField => ({
  kind: "tag",
  typed,
  chips,
  title: "Cell division",
});
const alias = (typed: string, chips: string[] = []): ChipField => ({
  kind: "alias",
  typed,
  chips,
  title: "Cell division",
});
const twenty = Array.from({ length: 20 }, (_, i) => `t${i}`);

describe("chip field keys", () => {
  it.each<[string, ChipField, string, ChipAction]>([
    ["Enter adds a normalised tag", tag("  #Exam "), "Enter", { kind: "add", value: "exam" }],
    [
      "Enter refuses an empty tag",
      tag(""),
      "Enter",
      { kind: "refuse", message: "Type a tag name." },
    ],
    [
      "Enter refuses a tag with a space",
      tag("two words"),
      "Enter",
      { kind: "refuse", message: "Tags cannot contain spaces." },
    ],
    [
      "Enter refuses a tag the note has, whatever its case",
      tag("EXAM", ["exam"]),
      "Enter",
      { kind: "refuse", message: "Already tagged “exam”." },
    ],
    [
      "Enter refuses a 21st tag",
      tag("one-more", twenty),
      "Enter",
      { kind: "refuse", message: "At most 20 tags per note" },
    ],
    ["a comma is typed into a tag", tag("exam"), ",", { kind: "none" }],
    [
      "a comma adds an alias",
      alias("  Mitosis [notes] "),
      ",",
      { kind: "add", value: "Mitosis notes" },
    ],
    ["Enter adds an alias", alias("Cells"), "Enter", { kind: "add", value: "Cells" }],
    [
      "an alias equal to the title is refused",
      alias("cell DIVISION"),
      ",",
      { kind: "refuse", message: "That is already the note's title." },
    ],
    [
      "a duplicate alias is refused",
      alias("cells", ["Cells"]),
      "Enter",
      { kind: "refuse", message: "“cells” is already an alias." },
    ],
    [
      "a comma in an empty alias field",
      alias(""),
      ",",
      { kind: "refuse", message: "Type an alias." },
    ],
    ["Escape clears typed text", tag("exa"), "Escape", { kind: "clear" }],
    ["Escape in an empty field leaves it", alias("", ["A"]), "Escape", { kind: "leave" }],
    [
      "Backspace in an empty field removes the last chip",
      tag("", ["a", "b"]),
      "Backspace",
      { kind: "remove-last" },
    ],
    ["Backspace with text edits the text", tag("ab", ["a"]), "Backspace", { kind: "none" }],
    ["Backspace with no chips does nothing", alias(""), "Backspace", { kind: "none" }],
    ["other keys type", tag(""), "a", { kind: "none" }],
  ])("%s", (_name, field, key, want) => {
    expect(chipKeyAction(field, key)).toEqual(want);
  });
});

describe("leaving a chip field", () => {
  it.each<[string, ChipField, ChipAction]>([
    ["adds a valid tag", tag("#Bio"), { kind: "add", value: "bio" }],
    ["adds a valid alias", alias(" Cells  here "), { kind: "add", value: "Cells here" }],
    ["drops an invalid tag silently", tag("two words"), { kind: "clear" }],
    ["drops a duplicate alias silently", alias("A", ["a"]), { kind: "clear" }],
    ["drops white space", tag("   "), { kind: "clear" }],
    ["does nothing when empty", alias(""), { kind: "none" }],
  ])("%s", (_name, field, want) => {
    expect(chipBlurAction(field)).toEqual(want);
  });
});

describe("side pane state", () => {
  it.each<[unknown, { open: boolean; tab: string }]>([
    [null, { open: false, tab: "outline" }],
    ["garbage", { open: false, tab: "outline" }],
    [
      { open: true, tab: "properties" },
      { open: true, tab: "note" },
    ],
    [
      { open: true, tab: "links" },
      { open: true, tab: "links" },
    ],
    [
      { open: "yes", tab: "nope" },
      { open: false, tab: "outline" },
    ],
  ])("reads %j as %j", (stored, want) => {
    expect(readPaneState(stored)).toEqual(want);
  });

  it.each([
    [
      "the shown tab closes the pane",
      { open: true, tab: "outline" },
      "outline",
      { open: false, tab: "outline" },
    ],
    [
      "another tab opens it there",
      { open: true, tab: "outline" },
      "links",
      { open: true, tab: "links" },
    ],
    [
      "a tab of a closed pane opens it",
      { open: false, tab: "outline" },
      "outline",
      { open: true, tab: "outline" },
    ],
    [
      "no tab opens a closed pane",
      { open: false, tab: "note" },
      undefined,
      { open: true, tab: "note" },
    ],
    [
      "no tab closes an open pane",
      { open: true, tab: "note" },
      undefined,
      { open: false, tab: "note" },
    ],
  ] as const)("%s", (_name, state, tab, want) => {
    expect(togglePane(state, tab)).toEqual(want);
  });
});

describe("side pane width", () => {
  it.each([
    [320, 1600, 320],
    [100, 1600, 260],
    [900, 1600, 640],
    [640, 1000, 600],
    [500, 500, 300],
    [200, 400, 240],
    [Number.NaN, 1600, 320],
    [300.6, 1600, 301],
  ])("%d in a %d px window is %d", (width, windowWidth, want) => {
    expect(clampPaneWidth(width, windowWidth)).toBe(want);
  });

  it.each([
    ["ArrowLeft", 320, 336],
    ["ArrowRight", 320, 304],
    ["ArrowRight", 270, 260],
    ["ArrowLeft", 636, 640],
    ["Home", 500, 260],
    ["End", 300, 640],
    ["Enter", 300, undefined],
  ])("%s from %d gives %j", (key, width, want) => {
    expect(widthForKey(key, width, 1600)).toBe(want);
  });

  it("End stops at 60% of a narrow window", () => {
    expect(widthForKey("End", 300, 800)).toBe(480);
  });

  it.each([
    [400, 400],
    ["400", 320],
    [null, 320],
  ])("a stored %j reads as %d", (stored, want) => {
    expect(readPaneWidth(stored)).toBe(want);
  });
});

const A = "0b7f6a2e-1c3d-4e5f-8a9b-0c1d2e3f4a5b";
const B = "1b7f6a2e-1c3d-4e5f-8a9b-0c1d2e3f4a5b";
const C = "2b7f6a2e-1c3d-4e5f-8a9b-0c1d2e3f4a5b";
const titles: TitleMap = new Map([
  [A, { title: "Cell division", state: "live" }],
  [B, { title: "Old", state: "trashed" }],
]);

describe("backlink snippets", () => {
  it("cuts mentions out as chips with their display text and target", () => {
    expect(snippetParts(`See @[${A}] and @[${A}#Pro phase|pro] or @[${B}#^blk].`, titles)).toEqual([
      { kind: "text", text: "See " },
      {
        kind: "mention",
        text: "Cell division",
        state: "live",
        path: `/notes/${A}`,
        tooltip: undefined,
      },
      { kind: "text", text: " and " },
      {
        kind: "mention",
        text: "pro › Pro phase",
        state: "live",
        path: `/notes/${A}#pro-phase`,
        tooltip: undefined,
      },
      { kind: "text", text: " or " },
      {
        kind: "mention",
        text: "Old › ^blk",
        state: "trashed",
        path: "/notes/trash",
        tooltip: "This note is in the trash",
      },
      { kind: "text", text: "." },
    ]);
  });

  it("a missing note is a chip that goes nowhere", () => {
    expect(snippetParts(`@[${C}]`, titles)).toEqual([
      {
        kind: "mention",
        text: "Unknown note",
        state: "missing",
        path: undefined,
        tooltip: "This note no longer exists (2b7f6a2e)",
      },
    ]);
  });

  it.each([
    [`…text @[${A.slice(0, 20)}`, "a mention cut off by the snippet's end"],
    [`\`@[${A}]\` in code`, "a mention in inline code"],
    [`word@[${A}]`, "a mention glued to a word"],
    ["plain text only", "no mention at all"],
  ])("%j stays text (%s)", (snippet) => {
    expect(snippetParts(snippet, titles)).toEqual([{ kind: "text", text: snippet }]);
  });
});

const link = (over: Partial<OutgoingLink>): OutgoingLink => ({
  noteId: A,
  title: "Cell division",
  heading: null,
  blockId: null,
  alias: null,
  trashed: false,
  ...over,
});

describe("outgoing links", () => {
  it.each([
    [link({}), "Cell division", `/notes/${A}`],
    [link({ title: "" }), "Untitled", `/notes/${A}`],
    [link({ heading: "Pro phase" }), "Cell division › Pro phase", `/notes/${A}#pro-phase`],
    [link({ blockId: "blk" }), "Cell division › ^blk", `/notes/${A}#^blk`],
    [link({ alias: "division" }), "Cell division as “division”", `/notes/${A}`],
    [
      link({ heading: "Meiosis", alias: "m" }),
      "Cell division › Meiosis as “m”",
      `/notes/${A}#meiosis`,
    ],
    [link({ trashed: true, heading: "Meiosis" }), "Cell division › Meiosis", "/notes/trash"],
  ])("%j reads %j and goes to %s", (l, text, path) => {
    expect(outgoingLinkText(l)).toBe(text);
    expect(outgoingLinkPath(l)).toBe(path);
  });

  it.each([
    [1, undefined],
    [2, "×2"],
    [12, "×12"],
  ])("a count of %d shows %j", (n, want) => {
    expect(mentionCountText(n)).toBe(want);
  });
});

describe("tag chip colours", () => {
  it.each([
    ["#fde047", "#000000"],
    ["#e11d48", "#ffffff"],
    ["#000", "#ffffff"],
    ["#FFF", "#000000"],
    ["#5b5bd6cc", "#ffffff"],
  ])("%s gets %s text with enough contrast", (bg, fg) => {
    const c = chipColors(bg)!;
    expect(c.fg).toBe(fg);
    const l = luminance(parseHexColor(c.bg)!);
    expect(contrast(l, fg === "#000000" ? 0 : 1)).toBeGreaterThanOrEqual(4.5);
  });

  it.each([[null], [""], ["red"], ["#12345"], ["url(x)"]])("%j has no chip colour", (c) => {
    expect(chipColors(c)).toBeUndefined();
  });
});

describe("outline", () => {
  const body = "# A\ntext\n### A.1.1\n## A.2\n```\n# not a heading\n```\n# B\n## B.1\n";
  const shape = (nodes: OutlineNode[]): unknown[] =>
    nodes.map((n) => (n.children.length ? [n.heading.text, shape(n.children)] : n.heading.text));

  it("nests headings under the nearest earlier lower level", () => {
    expect(shape(nestOutline(outlineOf(body)))).toEqual([
      ["A", ["A.1.1", "A.2"]],
      ["B", ["B.1"]],
    ]);
  });

  it("starts a new root when a document opens deeper than it goes on", () => {
    expect(shape(nestOutline(outlineOf("### deep\n# top\n")))).toEqual(["deep", "top"]);
  });

  it.each([
    [0, 0],
    [1, 0],
    [3, 2],
    [6, 2],
    [7, 3],
    [20, 4],
  ])("the cursor on line %d marks heading %d", (line, want) => {
    expect(currentHeading(outlineOf(body), line)).toBe(want);
  });

  it("marks nothing above the first heading", () => {
    expect(currentHeading(outlineOf("intro\n# A\n"), 0)).toBe(-1);
  });
});
