import { describe, expect, it } from "vitest";
import { prepareGraph } from "../../src/notes/graph/engine";
import { graphDataOf } from "../../src/notes/graph/graphData";

const note = (id: string, tags: string[] = []) => ({ id, title: `Title ${id}`, tags });
const edge = (source: string, target: string) => ({ source, target });

describe("the prepared graph", () => {
  const notes = [note("a", ["red", "blue"]), note("b", ["plain"]), note("c"), note("d")];
  const colors = [
    { name: "red", color: "#ff0000" },
    { name: "blue", color: "#0000ff" },
  ];

  it.each([
    {
      name: "keeps links in order",
      edges: [edge("a", "b"), edge("c", "a")],
      links: ["a>b", "c>a"],
    },
    { name: "drops self-links", edges: [edge("a", "a"), edge("a", "b")], links: ["a>b"] },
    {
      name: "drops links to notes not in the tree",
      edges: [edge("a", "x"), edge("y", "b"), edge("b", "c")],
      links: ["b>c"],
    },
    {
      name: "keeps the first of a repeated pair with its direction",
      edges: [edge("b", "a"), edge("a", "b"), edge("b", "a")],
      links: ["b>a"],
    },
    { name: "has no links without edges", edges: [], links: [] },
  ])("$name", ({ edges, links }) => {
    const g = prepareGraph(notes, edges, colors);
    expect(g.links.map((l) => `${l.source}>${l.target}`)).toEqual(links);
  });

  it("counts a link once in each end's degree, and every note in tree order", () => {
    const g = prepareGraph(
      notes,
      [edge("a", "b"), edge("b", "a"), edge("a", "a"), edge("a", "c"), edge("c", "zz")],
      colors,
    );
    expect(g.nodes.map((n) => [n.id, n.degree])).toEqual([
      ["a", 2],
      ["b", 1],
      ["c", 1],
      ["d", 0],
    ]);
    expect(g.nodes[0].title).toBe("Title a");
  });

  it("colours a note by its first tag only, when that tag has a colour", () => {
    const g = prepareGraph(
      [note("a", ["red", "blue"]), note("b", ["plain", "red"]), note("c")],
      [],
      colors,
    );
    expect(g.nodes.map((n) => n.color)).toEqual(["#ff0000", null, null]);
  });
});

describe("the graph answer", () => {
  it("keeps well-formed edges and tag colours and leaves the rest out", () => {
    expect(
      graphDataOf({
        edges: [edge("a", "b"), { source: "a" }, null, { source: 1, target: "b" }],
        tagColors: [{ name: "t", color: "#123456" }, { name: "u" }],
      }),
    ).toEqual({ edges: [edge("a", "b")], tagColors: [{ name: "t", color: "#123456" }] });
    expect(graphDataOf(null)).toEqual({ edges: [], tagColors: [] });
  });
});
