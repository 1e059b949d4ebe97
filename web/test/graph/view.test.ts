import { describe, expect, it } from "vitest";
import {
  frameRect,
  hintText,
  listPaging,
  parseTestSize,
  setGraphOptions,
} from "../../src/notes/graph/view";

describe("setGraph options", () => {
  it.each([
    {
      name: "first real graph",
      prev: null,
      next: { size: 0, count: 0 },
      options: { resetView: true },
    },
    {
      name: "real notes changed",
      prev: { size: 0, count: 0 },
      next: { size: 0, count: 0 },
      options: {},
    },
    {
      name: "real to 1000 test notes",
      prev: { size: 0, count: 0 },
      next: { size: 1000, count: 0 },
      options: { resetView: true, settleMs: 400 },
    },
    {
      name: "regenerated real notes",
      prev: { size: 0, count: 0 },
      next: { size: 0, count: 1 },
      options: { resetView: true, fresh: 1 },
    },
    {
      name: "regenerated test graph",
      prev: { size: 100, count: 1 },
      next: { size: 100, count: 2 },
      options: { resetView: true, fresh: 2 },
    },
    {
      name: "test graph with a new generator",
      prev: { size: 100, count: 2 },
      next: { size: 100, count: 2 },
      options: { settleMs: 400 },
    },
  ])("$name", ({ prev, next, options }) => {
    expect(setGraphOptions(prev, next)).toEqual(options);
  });
});

describe("the accessible list's paging", () => {
  it.each([
    { shown: 200, total: 0, label: "Notes in the graph", more: null },
    { shown: 200, total: 200, label: "Notes in the graph", more: null },
    {
      shown: 200,
      total: 350,
      label: "Notes in the graph, 200 of 350",
      more: "Show 150 more notes (150 not listed)",
    },
    {
      shown: 200,
      total: 1000,
      label: "Notes in the graph, 200 of 1000",
      more: "Show 200 more notes (800 not listed)",
    },
    { shown: 400, total: 350, label: "Notes in the graph", more: null },
  ])("$shown of $total", ({ shown, total, label, more }) => {
    expect(listPaging(shown, total)).toEqual({ label, more });
  });
});

describe("the custom amount", () => {
  it.each([
    ["0", 0],
    ["250", 250],
    [" 12 ", 12],
    ["", null],
    ["-5", null],
    ["2.5", null],
    ["1e3", null],
    ["abc", null],
    ["99999999999999999999", null],
  ])("%j", (text, size) => expect(parseTestSize(text)).toBe(size));
});

describe("the hint line", () => {
  it.each([
    [true, "3d", "Building the graph… · Press stop to skip"],
    [false, "2d", "Drag to pan · Scroll to zoom · Drag a node to move it"],
    [
      false,
      "3d",
      "Drag to rotate · Right-click drag or Shift-drag to pan · Scroll to zoom · Drag a node to move it",
    ],
  ] as const)("building %s in %s", (building, view, text) =>
    expect(hintText(building, view)).toBe(text),
  );
});

describe("the sharing frame", () => {
  it.each([
    { w: 1000, h: 600, ratio: 16 / 9, frame: { x: 24, y: 300 - 952 / (16 / 9) / 2, width: 952 } },
    { w: 1000, h: 600, ratio: 1, frame: { x: 500 - 276, y: 24, width: 552 } },
    {
      w: 1000,
      h: 600,
      ratio: 9 / 16,
      frame: { x: 500 - (552 * 9) / 32, y: 24, width: (552 * 9) / 16 },
    },
  ])("$ratio in $w x $h", ({ w, h, ratio, frame }) => {
    const r = frameRect(w, h, ratio);
    expect(r.x).toBeCloseTo(frame.x);
    expect(r.y).toBeCloseTo(frame.y);
    expect(r.width).toBeCloseTo(frame.width);
    expect(r.width / r.height).toBeCloseTo(ratio);
    expect(r.x + r.width).toBeLessThanOrEqual(w - 24 + 1e-9);
    expect(r.y + r.height).toBeLessThanOrEqual(h - 24 + 1e-9);
  });
});
