import { describe, expect, it } from "vitest";
import { readScene, readElements, SceneReadError } from "../../src/diagrams/scene/read";
import { writeScene } from "../../src/diagrams/scene/write";
import { mergeElements } from "../../src/diagrams/scene/merge";
import { remapIds } from "../../src/diagrams/scene/remap";
import { safeLink } from "../../src/diagrams/scene/links";
import {
  DamagedSceneData,
  NoSceneData,
  embedInPng,
  sceneFromPng,
  sceneFromSvg,
  svgMetadata,
} from "../../src/diagrams/scene/embed";
import type { Element } from "../../src/diagrams/scene/types";

const rect = (id: string, extra: Record<string, unknown> = {}) => ({
  id,
  type: "rectangle",
  x: 0,
  y: 0,
  width: 10,
  height: 10,
  version: 1,
  versionNonce: 5,
  ...extra,
});
const one = (raw: Record<string, unknown>, options = {}) =>
  readElements([raw], options).elements[0];

describe("reading normalises every element", () => {
  it.each([
    ["unknown types are dropped", [{ id: "a", type: "frame" }], []],
    ["a line with one point is dropped", [{ id: "a", type: "line", points: [[0, 0]] }], []],
    ["a free stroke with no points is dropped", [{ id: "a", type: "freedraw", points: [] }], []],
    [
      "a free stroke with one point stays",
      [{ id: "a", type: "freedraw", points: [[0, 0]] }],
      ["a"],
    ],
    ["deleted elements are dropped without tombstones", [rect("a", { isDeleted: true })], []],
    ["a deleted duplicate is dropped", [rect("a"), rect("a", { isDeleted: true })], ["a"]],
  ])("%s", (_name, list, ids) => {
    expect(readElements(list).elements.map((e) => e.id)).toEqual(ids);
  });

  it("renews the id of a second element with an id already seen", () => {
    const { elements } = readElements([rect("a"), rect("a", { x: 5 })]);
    expect(elements).toHaveLength(2);
    expect(elements[0]!.id).toBe("a");
    expect(elements[1]!.id).not.toBe("a");
    expect(elements[1]!.x).toBe(5);
  });

  it.each([
    ["x", { x: Number.NaN }, (e: Element) => e.x, 0],
    ["x as text", { x: "12" }, (e: Element) => e.x, 0],
    ["opacity", { opacity: 250 }, (e: Element) => e.opacity, 100],
    ["strokeWidth", { strokeWidth: 0.1 }, (e: Element) => e.strokeWidth, 0.5],
    ["fillStyle", { fillStyle: "zigzag" }, (e: Element) => e.fillStyle, "hachure"],
    ["strokeStyle", { strokeStyle: "wavy" }, (e: Element) => e.strokeStyle, "solid"],
    ["roughness", { roughness: 7 }, (e: Element) => e.roughness, 1],
    ["roundness", { roundness: { type: 9 } }, (e: Element) => e.roundness, null],
    ["javascript link", { link: "javascript:alert(1)" }, (e: Element) => e.link, null],
    ["protocol-relative link", { link: "//evil.test/x" }, (e: Element) => e.link, null],
    ["https link", { link: "https://a.test/x" }, (e: Element) => e.link, "https://a.test/x"],
    ["in-app link", { link: "/notes/abc" }, (e: Element) => e.link, "/notes/abc"],
  ])("%s falls back or is kept", (_n, extra, get, expected) => {
    expect(get(one(rect("a", extra))!)).toEqual(expected);
  });

  it.each([
    [5, 1],
    [1, 1],
    [6, 2],
    [7, 2],
    [9, 2],
    [10, 2],
    [2, 2],
    [8, 3],
    [3, 3],
    [4, 1],
    ["x", 1],
  ])("font family %s reads as %s", (family, expected) => {
    expect(one({ id: "t", type: "text", text: "hi", fontFamily: family })!.fontFamily).toBe(
      expected,
    );
  });

  it.each([
    [{ endArrowhead: "dot" }, "circle"],
    [{ endArrowhead: "crowfoot_many" }, "cardinality_many"],
    [{}, "arrow"],
    [{ endArrowhead: null }, null],
    [{ endArrowhead: "spear" }, null],
  ])("arrowhead %j reads as %s", (extra, expected) => {
    const e = one({
      id: "a",
      type: "arrow",
      points: [
        [0, 0],
        [5, 5],
      ],
      ...extra,
    });
    expect(e!.endArrowhead).toBe(expected);
  });

  it("drops dangling containers, bindings and bound entries", () => {
    const { elements } = readElements([
      rect("box", {
        boundElements: [
          { id: "gone", type: "arrow" },
          { id: "arr", type: "arrow" },
          { id: "lbl", type: "text" },
        ],
      }),
      {
        id: "arr",
        type: "arrow",
        points: [
          [0, 0],
          [1, 1],
        ],
        startBinding: { elementId: "box" },
        endBinding: { elementId: "missing", gap: 3 },
      },
      { id: "lbl", type: "text", text: "x", containerId: "box" },
      { id: "orphan", type: "text", text: "y", containerId: "nowhere" },
    ]);
    const [box, arr, lbl, orphan] = elements;
    expect(box!.boundElements).toEqual([
      { id: "arr", type: "arrow" },
      { id: "lbl", type: "text" },
    ]);
    expect(arr!.startBinding).toEqual({ elementId: "box", fixedPoint: [0.5, 0.5], gap: 6 });
    expect(arr!.endBinding).toBeNull();
    expect(lbl!.containerId).toBe("box");
    expect(orphan!.containerId).toBeNull();
  });

  it("keeps unknown types aside only when asked, and writes them back", () => {
    const raw = { id: "f1", type: "magic-frame", payload: [1, 2] };
    const s = readScene(JSON.stringify({ type: "excalidraw", elements: [rect("a"), raw] }), {
      keepUnknown: true,
    });
    expect(s.elements.map((e) => e.id)).toEqual(["a"]);
    expect(JSON.parse(writeScene(s)).elements[1]).toEqual(raw);
    expect(readScene(JSON.stringify({ elements: [raw] })).unknown).toEqual([]);
  });

  it("clamps the zoom, reads the grid and refuses what is no scene", () => {
    const s = readScene(
      JSON.stringify({ elements: [], appState: { zoom: { value: 99 }, gridModeEnabled: true } }),
    );
    expect(s.view.zoom).toBe(30);
    expect(s.view.grid).toBe(true);
    for (const text of ["", "nope", "[]", '{"elements":3}']) {
      expect(() => readScene(text)).toThrow(SceneReadError);
    }
  });

  it("keeps only base64 image data URLs in files", () => {
    const s = readScene(
      JSON.stringify({
        elements: [],
        files: {
          a: { id: "a", mimeType: "image/png", dataURL: "data:image/png;base64,iVBORw0KGgo=" },
          b: { id: "b", mimeType: "text/html", dataURL: "data:text/html;base64,PHA+" },
          c: { id: "c", mimeType: "image/png", dataURL: "https://evil.test/x.png" },
        },
      }),
    );
    expect(Object.keys(s.files)).toEqual(["a"]);
  });

  it("gives order keys that increase in list order", () => {
    const { elements } = readElements([
      rect("a", { index: "a5" }),
      rect("b", { index: "a1" }),
      rect("c"),
    ]);
    const keys = elements.map((e) => e.index);
    expect([...keys].sort()).toEqual(keys);
    expect(keys[0]).toBe("a5");
  });
});

describe("writing", () => {
  const now = 1_000_000_000_000;
  it("writes hand-drawn text as family 5 and drops tombstones older than 24 hours", () => {
    const s = readScene(
      JSON.stringify({
        elements: [
          { id: "t", type: "text", text: "hi", fontFamily: 1 },
          { id: "n", type: "text", text: "hi", fontFamily: 6 },
          rect("old", { isDeleted: true, updated: now - 86_400_001 }),
          rect("recent", { isDeleted: true, updated: now - 86_400_000 }),
        ],
      }),
      { tombstones: true },
    );
    const out = JSON.parse(writeScene(s, { now }));
    expect(out.elements.map((e: { id: string }) => e.id)).toEqual(["t", "n", "recent"]);
    expect(out.elements[0].fontFamily).toBe(5);
    expect(out.elements[1].fontFamily).toBe(2);
    expect([out.type, out.version, out.source]).toEqual(["excalidraw", 2, "quorvantis"]);
  });
});

describe("merging", () => {
  const el = (id: string, version: number, versionNonce: number, extra: Partial<Element> = {}) =>
    one(rect(id, { version, versionNonce, ...extra }), { tombstones: true })!;

  it.each([
    [
      "moves of different shapes both survive",
      [el("a", 2, 1, { x: 50 }), el("b", 1, 1)],
      [el("a", 1, 1), el("b", 2, 1, { x: 70 })],
      { a: 50, b: 70 },
    ],
    [
      "a deletion beats an earlier move",
      [el("a", 3, 1, { isDeleted: true })],
      [el("a", 2, 1, { x: 9 })],
      { a: "deleted" },
    ],
    [
      "a move after the deletion brings it back",
      [el("a", 3, 1, { isDeleted: true })],
      [el("a", 4, 1, { x: 9 })],
      { a: 9 },
    ],
    [
      "equal versions: the lower nonce wins",
      [el("a", 2, 7, { x: 1 })],
      [el("a", 2, 3, { x: 2 })],
      { a: 2 },
    ],
    [
      "equal versions and nonces: local",
      [el("a", 2, 3, { x: 1 })],
      [el("a", 2, 3, { x: 2 })],
      { a: 1 },
    ],
  ])("%s", (_n, local, remote, expected) => {
    const merged = mergeElements(local, remote);
    const got = Object.fromEntries(merged.map((e) => [e.id, e.isDeleted ? "deleted" : e.x]));
    expect(got).toEqual(expected);
  });

  it("picks the same element per id in both merge orders", () => {
    const a = [el("p", 2, 9, { x: 1 }), el("q", 5, 1, { x: 1 }), el("r", 1, 1, { x: 1 })];
    const b = [el("p", 2, 4, { x: 2 }), el("q", 3, 1, { x: 2 }), el("s", 1, 1, { x: 2 })];
    const ab = mergeElements(a, b).map((e) => [e.id, e.x]);
    const ba = mergeElements(b, a).map((e) => [e.id, e.x]);
    expect(ab).toEqual(ba);
    expect(Object.fromEntries(ab)).toEqual({ p: 2, q: 1, r: 1, s: 2 });
  });

  it("an element being edited keeps the local copy", () => {
    const merged = mergeElements(
      [el("a", 1, 9, { x: 1 })],
      [el("a", 5, 1, { x: 2 })],
      new Set(["a"]),
    );
    expect(merged[0]!.x).toBe(1);
  });

  it("keeps a layer change made on the other side", () => {
    // Remote brought "a" to the front; local moved "b".
    const local = [el("a", 1, 1, { index: "a0" }), el("b", 2, 1, { index: "a1", x: 5 })];
    const remote = [el("b", 1, 1, { index: "a1" }), el("a", 2, 1, { index: "a2" })];
    expect(mergeElements(local, remote).map((e) => e.id)).toEqual(["b", "a"]);
  });
});

describe("id remapping", () => {
  it("gives fresh ids and rewrites every reference among the pasted elements", () => {
    const { elements } = readElements([
      rect("box", {
        groupIds: ["g1"],
        boundElements: [
          { id: "arr", type: "arrow" },
          { id: "lbl", type: "text" },
        ],
      }),
      {
        id: "arr",
        type: "arrow",
        points: [
          [0, 0],
          [1, 1],
        ],
        groupIds: ["g1"],
        startBinding: { elementId: "box" },
        endBinding: null,
      },
      { id: "lbl", type: "text", text: "x", containerId: "box" },
    ]);
    const out = remapIds(elements);
    const [box, arr, lbl] = out;
    expect(out.map((e) => e.id).filter((id) => ["box", "arr", "lbl"].includes(id))).toEqual([]);
    expect(new Set(out.map((e) => e.id)).size).toBe(3);
    expect(box!.groupIds).toEqual(arr!.groupIds);
    expect(box!.groupIds[0]).not.toBe("g1");
    expect(arr!.startBinding!.elementId).toBe(box!.id);
    expect(lbl!.containerId).toBe(box!.id);
    expect(box!.boundElements).toEqual([
      { id: arr!.id, type: "arrow" },
      { id: lbl!.id, type: "text" },
    ]);
    // The originals are untouched.
    expect(elements[0]!.id).toBe("box");
  });

  it("drops references to elements that were not pasted", () => {
    const { elements } = readElements([
      rect("box"),
      {
        id: "arr",
        type: "arrow",
        points: [
          [0, 0],
          [1, 1],
        ],
        startBinding: { elementId: "box" },
      },
    ]);
    const [arr] = remapIds([elements[1]!]);
    expect(arr!.startBinding).toBeNull();
  });
});

describe("scene data in images", () => {
  // The smallest PNG: signature, IHDR, IDAT and IEND of a 1 by 1 picture.
  const png = Uint8Array.from(
    atob(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
    ),
    (c) => c.charCodeAt(0),
  );
  const scene = writeScene(readScene(JSON.stringify({ elements: [rect("a", { x: 42 })] })));

  it("round-trips through a PNG text chunk", () => {
    const out = embedInPng(png, scene);
    expect(out.length).toBeGreaterThan(png.length);
    expect(sceneFromPng(out)).toBe(scene);
    expect(() => sceneFromPng(png)).toThrow(NoSceneData);
  });

  it("round-trips through SVG metadata and tells damage from absence", () => {
    const svg = `<svg xmlns="http://www.w3.org/2000/svg">${svgMetadata(scene)}</svg>`;
    expect(sceneFromSvg(svg)).toBe(scene);
    expect(() => sceneFromSvg("<svg></svg>")).toThrow(NoSceneData);
    expect(() => sceneFromSvg(svg.replace(/payload-start -->../, "payload-start -->!!"))).toThrow(
      DamagedSceneData,
    );
  });
});

describe("links", () => {
  it.each([
    ["mailto:a@b.test", "mailto:a@b.test"],
    ["http://x.test", "http://x.test"],
    ["data:text/html,hi", null],
    ["/\\evil.test", null],
    [42, null],
  ])("%s", (v, expected) => expect(safeLink(v)).toBe(expected));
});
