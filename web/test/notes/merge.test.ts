import { describe, expect, it } from "vitest";
import { lineAlignedDiff, mergeText } from "../../src/notes/saving/merge";

const lines = (...l: string[]) => l.join("\n") + "\n";
const base = lines("one", "two", "three", "four", "five");

describe("mergeText", () => {
  it.each([
    [
      "both sides equal",
      base,
      lines("one", "TWO", "three", "four", "five"),
      lines("one", "TWO", "three", "four", "five"),
      lines("one", "TWO", "three", "four", "five"),
    ],
    [
      "theirs unchanged keeps mine",
      base,
      base,
      lines("one", "mine", "three", "four", "five"),
      lines("one", "mine", "three", "four", "five"),
    ],
    [
      "mine unchanged takes theirs",
      base,
      lines("theirs", "two", "three", "four", "five"),
      base,
      lines("theirs", "two", "three", "four", "five"),
    ],
    [
      "lines 1 and 5",
      base,
      lines("one", "two", "three", "four", "FIVE"),
      lines("ONE", "two", "three", "four", "five"),
      lines("ONE", "two", "three", "four", "FIVE"),
    ],
    [
      "one untouched line between",
      base,
      lines("one", "two", "THREE", "four", "five"),
      lines("ONE", "two", "three", "four", "five"),
      lines("ONE", "two", "THREE", "four", "five"),
    ],
    [
      "insertion far from an edit",
      base,
      lines("one", "two", "three", "four", "five", "six"),
      lines("ONE", "two", "three", "four", "five"),
      lines("ONE", "two", "three", "four", "five", "six"),
    ],
    [
      "deletion of a line far from an edit",
      base,
      lines("one", "two", "three", "five"),
      lines("ONE", "two", "three", "four", "five"),
      lines("ONE", "two", "three", "five"),
    ],
  ])("%s", (_name, b, theirs, mine, want) => {
    const r = mergeText(b, theirs, mine);
    expect(r.kind).toBe("merged");
    if (r.kind === "merged") expect(r.text).toBe(want);
  });

  it.each([
    [
      "the same line",
      lines("one", "TWO", "three", "four", "five"),
      lines("one", "two!", "three", "four", "five"),
    ],
    [
      "adjacent lines",
      lines("one", "TWO", "three", "four", "five"),
      lines("one", "two", "THREE", "four", "five"),
    ],
    [
      "a deleted line next to an edited one",
      lines("one", "three", "four", "five"),
      lines("one", "two", "THREE", "four", "five"),
    ],
    [
      "two insertions at the same place",
      lines("one", "two", "a", "three", "four", "five"),
      lines("one", "two", "b", "three", "four", "five"),
    ],
    [
      "an insertion right after an edited line",
      lines("one", "TWO", "three", "four", "five"),
      lines("one", "two", "new", "three", "four", "five"),
    ],
  ])("collides on %s", (_name, theirs, mine) => {
    expect(mergeText(base, theirs, mine).kind).toBe("deferred");
  });

  it("treats CRLF and LF as the same text", () => {
    const crlf = base.replace(/\n/g, "\r\n");
    const r = mergeText(
      crlf,
      lines("one", "two", "three", "four", "FIVE"),
      "ONE\r\ntwo\r\nthree\r\nfour\r\nfive\r\n",
    );
    expect(r).toMatchObject({ kind: "merged", text: lines("ONE", "two", "three", "four", "FIVE") });
  });

  it("reports theirs' changes in mine's offsets", () => {
    const mine = lines("one, longer now", "two", "three", "four", "five");
    const theirs = lines("one", "two", "three", "four", "5");
    const r = mergeText(base, theirs, mine);
    if (r.kind !== "merged") throw new Error("expected a merge");
    let text = mine;
    for (const c of [...r.changes].reverse())
      text = text.slice(0, c.from) + c.insert + text.slice(c.to);
    expect(text).toBe(r.text);
    expect(r.text).toBe(lines("one, longer now", "two", "three", "four", "5"));
  });
});

describe("lineAlignedDiff", () => {
  it("slides a duplicated line so it starts at a line start and ends after a break", () => {
    // fast-diff may place the insertion anywhere inside the repeated text; sliding puts it at
    // the whole line, so a neighbouring edit on the line above does not collide.
    expect(lineAlignedDiff("a\nb\nc\n", "a\nb\nb\nc\n")).toEqual([
      [0, "a\n"],
      [1, "b\n"],
      [0, "b\nc\n"],
    ]);
  });

  it("slides deletions the same way", () => {
    const ops = lineAlignedDiff("x\ny\ny\nz\n", "x\ny\nz\n");
    expect(ops).toEqual([
      [0, "x\n"],
      [-1, "y\n"],
      [0, "y\nz\n"],
    ]);
  });

  it("lets a repeated line be added next to an edit on another side without colliding", () => {
    const b = lines("head", "x", "x", "tail", "end");
    const theirs = lines("head", "x", "x", "x", "tail", "end");
    // Left where the diff puts it (inside line 2), the insertion would touch the line next to
    // "tail"; slid to the leftmost line boundary it sits apart from both edits.
    const mine = lines("head", "x", "x", "TAIL", "end");
    expect(mergeText(b, theirs, mine)).toMatchObject({
      kind: "merged",
      text: lines("head", "x", "x", "x", "TAIL", "end"),
    });
  });
});
