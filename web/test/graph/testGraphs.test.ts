import { describe, expect, it } from "vitest";
import { fnv1a, lcg, mulberry32, seedText, testGraph } from "../../../graph/web/src/test-graphs";

const linksOf = (g: { edges: { source: string; target: string }[] }) =>
  g.edges.map((e) => `${e.source}-${e.target}`);
/** One number for a whole link list, to pin it across runs. */
const fingerprint = (g: { edges: { source: string; target: string }[] }) =>
  fnv1a(linksOf(g).join(","));

describe("the random sources", () => {
  it("the tag generator is the LCG from 12345", () => {
    const next = lcg(12345);
    expect([next(), next(), next()]).toEqual([
      87628868 / 2 ** 32,
      71072467 / 2 ** 32,
      2332836374 / 2 ** 32,
    ]);
  });
  it.each([
    ["", 0x811c9dc5],
    ["a", 0xe40c292c],
    ["foobar", 0xbf9cf968],
  ])("FNV-1a of %j", (text, hash) => expect(fnv1a(text)).toBe(hash));
  it("mulberry32", () => {
    const next = mulberry32(1);
    expect([next(), next(), next()]).toEqual([
      0.6270739405881613, 0.002735721180215478, 0.5274470399599522,
    ]);
  });
  it.each([
    [0, "random", "a\0b"],
    [0, "wiki", "wiki\0a\0b"],
    [3, "powerlaw", "3\0power\0a\0b"],
  ] as const)("seed text for count %i, %s", (count, generator, text) =>
    expect(seedText(count, generator, ["a", "b"])).toBe(text),
  );
});

describe("test graphs", () => {
  // Pinned: the same size, generator and count give these links on every run and every day.
  it.each([
    { k: 10, generator: "wiki", count: 0, links: 13, fingerprint: 347946573 },
    { k: 10, generator: "powerlaw", count: 0, links: 10, fingerprint: 2535761400 },
    { k: 10, generator: "random", count: 0, links: 14, fingerprint: 2211696741 },
    { k: 250, generator: "wiki", count: 1, links: 320, fingerprint: 955408070 },
    { k: 250, generator: "powerlaw", count: 2, links: 364, fingerprint: 866961934 },
    { k: 250, generator: "random", count: 3, links: 509, fingerprint: 4081308969 },
  ] as const)("$k notes, $generator, count $count", ({ k, generator, count, ...pinned }) => {
    const g = testGraph(k, generator, count);
    expect({ links: g.edges.length, fingerprint: fingerprint(g) }).toEqual(pinned);
  });

  it("a new regenerate count or generator gives other links", () => {
    const seen = new Set<number>();
    for (const generator of ["wiki", "powerlaw", "random"] as const) {
      for (const count of [0, 1, 2]) seen.add(fingerprint(testGraph(100, generator, count)));
    }
    expect(seen.size).toBe(9);
  });

  it("gives notes their ids, titles and LCG-drawn tags", () => {
    const g = testGraph(3, "wiki", 0);
    // Draws 0.0204 (< 1/6: no tag), 0.0165 (no tag), 0.543 then floor(next * 8).
    const third = lcg(12345);
    third();
    third();
    third();
    expect(g.notes.map((n) => [n.id, n.title, n.tags])).toEqual([
      ["fake-0", "Fake note 1", []],
      ["fake-1", "Fake note 2", []],
      ["fake-2", "Fake note 3", [`fake-tag-${Math.floor(third() * 8)}`]],
    ]);
    expect(g.tagColors[0]).toEqual({ name: "fake-tag-0", color: "#6366f1" });
  });

  it.each(["wiki", "powerlaw", "random"] as const)(
    "%s links are undirected pairs of distinct known notes",
    (generator) => {
      const g = testGraph(500, generator, 0);
      const ids = new Set(g.notes.map((n) => n.id));
      const pairs = new Set<string>();
      for (const e of g.edges) {
        expect(e.source).not.toBe(e.target);
        expect(ids.has(e.source) && ids.has(e.target)).toBe(true);
        const key = [e.source, e.target].sort().join(" ");
        expect(pairs.has(key)).toBe(false);
        pairs.add(key);
      }
    },
  );
});
