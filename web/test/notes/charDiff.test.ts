import { describe, expect, it } from "vitest";
import { charDiff, mergeText } from "../../src/notes/saving/merge";

type Op = [-1 | 0 | 1, string];
const sides = (ops: Op[]) => [
  ops
    .filter((o) => o[0] !== 1)
    .map((o) => o[1])
    .join(""),
  ops
    .filter((o) => o[0] !== -1)
    .map((o) => o[1])
    .join(""),
];

describe("the lines-first character diff", () => {
  const many = Array.from({ length: 70000 }, (_, i) => `line ${i}`).join("\n");
  it.each([
    ["one changed word", "a\nb c\nd\n", "a\nb x\nd\n"],
    ["no final line break", "a\nb", "a\nb!"],
    ["repeated lines", "x\nx\nx\ny\n", "x\ny\nx\nx\n"],
    ["blank lines only", "\n\n\n", "\n\n"],
    ["astral characters in changed lines", "😀 a\nb\n", "😀 b\nb\n😁\n"],
    ["an empty side", "", "new\ntext"],
    [
      "more distinct lines than one unit each can name",
      many,
      many.replace("line 5\n", "line 5!\n"),
    ],
  ])("%s: the diff gives back both texts", (_name, from, to) => {
    const ops = charDiff(from, to) as Op[];
    expect(sides(ops)).toEqual([from, to]);
    for (let i = 1; i < ops.length; i++) expect(ops[i][0]).not.toBe(ops[i - 1][0]);
  });

  it("keeps a change inside a line to its characters", () => {
    expect(charDiff("one\ntwo three\nfour\n", "one\ntwo 3\nfour\n")).toEqual([
      [0, "one\ntwo "],
      [-1, "three"],
      [1, "3"],
      [0, "\nfour\n"],
    ]);
  });

  it("merges edits far apart in a long note as one text", () => {
    const base = Array.from({ length: 3000 }, (_, i) => `p${i % 50}`).join("\n") + "\n";
    const lines = base.split("\n");
    const theirs = [...lines.slice(0, 10), "theirs", ...lines.slice(10)].join("\n");
    const mine = [...lines.slice(0, 2000), "mine", ...lines.slice(2001)].join("\n");
    const r = mergeText(base, theirs, mine);
    expect(r.kind).toBe("merged");
    if (r.kind === "merged")
      expect(r.text).toBe(
        [
          ...lines.slice(0, 10),
          "theirs",
          ...lines.slice(10, 2000),
          "mine",
          ...lines.slice(2001),
        ].join("\n"),
      );
  });
});
