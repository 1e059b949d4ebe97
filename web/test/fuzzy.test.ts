import { describe, expect, it } from "vitest";
import { editDistance, fuzzyFilter, tokenScore, tokenize } from "../src/lib/core/fuzzy";

const names = (items: string[], q: string) => fuzzyFilter(items, q, (s) => ({ primary: s }));

describe("fuzzyFilter", () => {
  it.each([
    ["nts", ["Notes"], []],
    ["nites", ["Notes"], ["Notes"]],
    ["cafe", ["Café"], ["Café"]],
    ["", ["b", "a"], ["b", "a"]],
    ["note", ["Keynote", "Notes", "Footnotes"], ["Notes", "Keynote", "Footnotes"]],
  ])("query %j over %j gives %j", (q, items, expected) => {
    expect(names(items, q)).toEqual(expected);
  });

  it("scores one substitution in a five-letter token 40", () => {
    expect(tokenScore("nites", tokenize("Notes"))).toBe(40);
  });

  it.each([
    ["notes", ["notes"], 100],
    ["not", ["notes"], 90],
    ["ote", ["notes"], 60],
    ["ot", ["notes"], 0],
    ["ntoes", ["notes"], 40],
    ["schedul", ["schedule"], 90],
    ["shedule", ["schedule"], 40],
    ["sch", ["xscheme"], 60],
    ["kanban", ["kan", "ban"], 55],
  ])("token %j against %j scores %d", (q, tokens, score) => {
    expect(tokenScore(q, tokens)).toBe(score);
  });

  it("counts an adjacent swap as one edit", () => {
    expect(editDistance("ab", "ba")).toBe(1);
    expect(editDistance("abcd", "acbd")).toBe(1);
  });

  it("keeps the caller's order among equal scores", () => {
    const items = [
      { id: 1, t: "Alpha" },
      { id: 2, t: "Alpha" },
      { id: 3, t: "Alpha" },
    ];
    expect(fuzzyFilter(items, "alp", (i) => ({ primary: i.t })).map((i) => i.id)).toEqual([
      1, 2, 3,
    ]);
  });

  it("weighs extra texts at 0.6 and prefers shorter primary texts", () => {
    const items = [
      { p: "Timers", extra: [] as string[] },
      { p: "Focus", extra: ["timer"] },
      { p: "Timers and more", extra: [] as string[] },
    ];
    expect(
      fuzzyFilter(items, "timer", (i) => ({ primary: i.p, extra: i.extra })).map((i) => i.p),
    ).toEqual(["Timers", "Timers and more", "Focus"]);
  });

  it("drops an item when any query token scores zero", () => {
    expect(names(["Review flashcards"], "review zzz")).toEqual([]);
  });
});
