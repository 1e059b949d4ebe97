import "../markdown/support/entities";
import { describe, expect, it } from "vitest";
import { chunkLine, lineBlocks } from "../../src/chats/lines";
import { withReferencePaths, referenceOf } from "../../src/chats/references";
import { render } from "../../src/markdown/render";
import { typedMention } from "../../src/chats/mentions";

const sentence = (n: number) => "word ".repeat(n).trim() + ".";

describe("chunkLine", () => {
  it.each([
    ["empty line", "", []],
    ["short line stays whole", "Just a few words.", ["Just a few words."]],
    // 15 words of 5 characters: 74 characters ending a sentence cuts there.
    ["a sentence past 72 ends a chunk", `${sentence(15)} Next bit`, [sentence(15), " Next bit"]],
    ["a sentence under 72 does not", `${sentence(5)} More.`, [`${sentence(5)} More.`]],
    [
      "closing marks after the stop",
      `**${sentence(15)}**) tail`,
      [`**${sentence(15)}**)`, " tail"],
    ],
    [
      "220 characters without a stop",
      "abcd ".repeat(60).trim(),
      ["abcd ".repeat(45).trim(), " " + "abcd ".repeat(15).trim()],
    ],
  ])("%s", (_name, line, chunks) => {
    expect(chunkLine(line)).toEqual(chunks);
    expect(chunkLine(line).join("")).toBe(line);
  });
});

describe("lineBlocks", () => {
  it("reads each line as one block, blank lines as one gap", () => {
    const text = "## Plan\n\n\n- one\n  - two\n3) three\n> said\n---\ntext";
    expect(lineBlocks(text, false)).toEqual([
      { kind: "heading", level: 2, chunks: ["Plan"] },
      { kind: "gap" },
      { kind: "bullet", depth: 0, chunks: ["one"] },
      { kind: "bullet", depth: 1, chunks: ["two"] },
      { kind: "number", marker: "3)", chunks: ["three"] },
      { kind: "quote", chunks: ["said"] },
      { kind: "rule" },
      { kind: "paragraph", chunks: ["text"] },
    ]);
  });

  it("holds back the unfinished last line while streaming", () => {
    expect(lineBlocks("Done line\nhalf a wo", true)).toEqual([
      { kind: "paragraph", chunks: ["Done line"] },
    ]);
    const long = `${sentence(15)} still going`;
    expect(lineBlocks(long, true)).toEqual([{ kind: "paragraph", chunks: [sentence(15)] }]);
    expect(lineBlocks("half a wo", false)).toEqual([{ kind: "paragraph", chunks: ["half a wo"] }]);
  });

  it("shows fenced code as a block, even while it is still being written", () => {
    expect(lineBlocks("```ts\nconst a = 1;\n```\nafter", false)).toEqual([
      { kind: "code", language: "ts", text: "const a = 1;" },
      { kind: "paragraph", chunks: ["after"] },
    ]);
    expect(lineBlocks("```py\nprint(1)\nprint(", true)).toEqual([
      { kind: "code", language: "py", text: "print(1)\nprint(" },
    ]);
  });
});

describe("references", () => {
  const id = "0b0a7a3e-1111-4222-8333-444455556666";
  const project = "9a9a7a3e-1111-4222-8333-444455556666";
  it.each([
    [`[@Plan](quorvantis:note/${id})`, `/notes/${id}`],
    [`[@Card](quorvantis:project_item/${id}/${project})`, `/projects/${project}/items/${id}`],
    [`[@Run](quorvantis:workout_plan/${id})`, `/fitness/plans/${id}/edit`],
  ])("%s links to %s", (text, path) => {
    expect(render(withReferencePaths(text))).toContain(`href="${path}"`);
  });
  it("keeps an unknown kind's label as text", () => {
    expect(withReferencePaths(`see [@X](quorvantis:thing/${id})`)).toBe("see @X");
  });
  it("cleans labels: brackets and line breaks to spaces, at most 200 characters", () => {
    expect(referenceOf(" a [b]\nc ", "note", id)).toBe(`[@a b c](quorvantis:note/${id})`);
    expect(referenceOf("x".repeat(250), "note", id)).toBe(
      `[@${"x".repeat(200)}](quorvantis:note/${id})`,
    );
    expect(referenceOf("  ", "note", id)).toBe(`[@Untitled](quorvantis:note/${id})`);
  });
});

describe("typed @ references", () => {
  it.each([
    ["@", 1, { from: 0, query: "" }],
    ["see @pla", 8, { from: 4, query: "pla" }],
    ["(@my note", 9, { from: 1, query: "my note" }],
    ["mail a@b", 8, undefined],
    ["@ x", 3, undefined],
    ["@a\nb", 4, undefined],
    [`@${"x".repeat(41)}`, 42, undefined],
    ["[@A](quorvantis:note/x) ", 24, undefined],
  ])("%j at %i", (text, caret, found) => {
    expect(typedMention(text, caret)).toEqual(found);
  });
});
