// The test-graph generators and the graph preparation.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { paths } from "./paths.mjs";

const { web } = paths();
const { fnv1a, lcg, mulberry32, prepareGraph, seedText, testGraph } = await import(
  join(web, "test-graphs.mjs")
);

const generators = ["wiki", "powerlaw", "random"];

test("a size, generator and count always give the same links", () => {
  for (const generator of generators) {
    for (const k of [1, 2, 10, 250]) {
      const a = testGraph(k, generator, 0);
      const b = testGraph(k, generator, 0);
      assert.deepEqual(a.edges, b.edges, `${generator} ${k}`);
      assert.ok(k < 10 || a.edges.length >= k - 1, `${generator} ${k} links its notes`);
    }
  }
});

test("the regenerate count and the generator change the links", () => {
  const key = (g) => JSON.stringify(g.edges);
  for (const generator of generators) {
    assert.notEqual(
      key(testGraph(100, generator, 0)),
      key(testGraph(100, generator, 1)),
      generator,
    );
    assert.notEqual(
      key(testGraph(100, generator, 1)),
      key(testGraph(100, generator, 2)),
      generator,
    );
  }
  assert.notEqual(key(testGraph(100, "wiki", 0)), key(testGraph(100, "random", 0)));
});

test("links are undirected, without self-links or repeats, between known notes", () => {
  for (const generator of generators) {
    const g = testGraph(500, generator, 3);
    const ids = new Set(g.notes.map((n) => n.id));
    const pairs = new Set();
    for (const e of g.edges) {
      assert.notEqual(e.source, e.target);
      assert.ok(ids.has(e.source) && ids.has(e.target));
      const key = [e.source, e.target].sort().join(" ");
      assert.ok(!pairs.has(key), `repeat ${key}`);
      pairs.add(key);
    }
  }
});

test("notes, titles and tags", () => {
  const g = testGraph(12, "wiki", 0);
  assert.equal(g.notes[0].id, "fake-0");
  assert.equal(g.notes[11].title, "Fake note 12");
  assert.equal(g.tagColors.length, 8);
  assert.deepEqual(g.tagColors[2], { name: "fake-tag-2", color: "#f59e0b" });
  // The tag draws: below 1/6 no tag, otherwise a second draw picks one of 8.
  const draw = lcg(12345);
  for (const note of g.notes) {
    if (draw() < 1 / 6) assert.deepEqual(note.tags, []);
    else assert.deepEqual(note.tags, [`fake-tag-${Math.floor(draw() * 8)}`]);
  }
  // Tags do not depend on the generator or the count.
  assert.deepEqual(testGraph(12, "random", 5).notes, g.notes);
});

test("random sources", () => {
  // state = 12345 * 1664525 + 1013904223 mod 2^32 = 87628868
  assert.equal(lcg(12345)(), 87628868 / 4294967296);
  assert.equal(fnv1a(""), 2166136261);
  assert.equal(fnv1a("a"), 0xe40c292c);
  const r = mulberry32(1);
  const values = [r(), r(), r()];
  for (const v of values) assert.ok(v >= 0 && v < 1);
  assert.notEqual(values[0], values[1]);
  assert.equal(seedText(0, "random", ["a", "b"]), "a\0b");
  assert.equal(seedText(2, "powerlaw", ["a"]), "2\0power\0a");
  assert.equal(seedText(1, "wiki", ["a"]), "1\0wiki\0a");
});

test("prepared graph: degrees count kept links once", () => {
  const notes = ["a", "b", "c"].map((id) => ({ id, title: id.toUpperCase(), tags: [] }));
  notes[1].tags = ["red", "blue"];
  notes[2].tags = ["plain"];
  const edges = [
    { source: "a", target: "b" },
    { source: "b", target: "a" }, // the same pair
    { source: "a", target: "a" }, // self-link
    { source: "a", target: "zzz" }, // not a note
    { source: "c", target: "b" },
  ];
  const colors = [
    { name: "red", color: "#ff0000" },
    { name: "blue", color: "#0000ff" },
  ];
  const g = prepareGraph(notes, edges, colors);
  assert.deepEqual(g.links, [
    { source: "a", target: "b" },
    { source: "c", target: "b" },
  ]);
  assert.deepEqual(
    g.nodes.map((n) => [n.id, n.degree, n.color]),
    [
      ["a", 1, null],
      ["b", 2, "#ff0000"],
      ["c", 1, null],
    ],
  );
});
