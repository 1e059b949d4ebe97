import { describe, expect, test } from "vitest";
import {
  barRect,
  frame,
  labelEvery,
  linePath,
  niceCeil,
  niceRound,
  referenceLabelRight,
  tooltipX,
  yScale,
  entranceMs,
} from "../../src/ui/charts/layout";
import {
  cellDelay,
  heatLevels,
  heatMove,
  heatWindow,
  monthLabels,
  weekdayLabels,
} from "../../src/ui/charts/heatmap";

describe("chart y scale and ticks", () => {
  test.each([
    // values, options, expected ticks
    [[0, 10, 23], {}, [0, 10, 20, 30]],
    [[3, 7], {}, [0, 2, 4, 6, 8]],
    [[-4, 6], {}, [-4, -2, 0, 2, 4, 6]],
    [[0], {}, [0, 0.2, 0.4, 0.6, 0.8, 1]],
    [[], {}, [0, 0.2, 0.4, 0.6, 0.8, 1]],
    [[1850], {}, [0, 500, 1000, 1500, 2000]],
    [[0.3, 0.9], {}, [0, 0.2, 0.4, 0.6, 0.8, 1]],
    [[700], { steps: [60, 120, 300, 600] }, [0, 300, 600, 900]],
    [[100000], { steps: [60, 120, 300] }, Array.from({ length: 335 }, (_, i) => i * 300)],
    [[5, 6], { min: 4, max: 8 }, [4, 5, 6, 7, 8]],
  ] as const)("%j %j", (values, opts, ticks) => {
    expect(yScale(values as readonly number[], opts as never).ticks).toEqual(ticks);
  });
  test("an empty negative range widens by its size", () => {
    const s = yScale([-5], { max: -5 });
    expect([s.min, s.max]).toEqual([-5, 0]);
  });
  test.each([
    [0.7, 1, 1],
    [1.2, 2, 1],
    [2.6, 5, 2],
    [4, 5, 5],
    [7.5, 10, 10],
    [130, 200, 100],
  ])("nice %d: ceil %d, round %d", (x, up, near) => {
    expect(niceCeil(x)).toBe(up);
    expect(niceRound(x)).toBe(near);
  });
});

describe("chart layout", () => {
  test("margins and bands", () => {
    const f = frame(400, 160, 10, 24);
    expect([f.top, f.right, f.bottom, f.left, f.plotWidth, f.plotHeight, f.band]).toEqual([
      10, 8, 24, 40, 352, 126, 35.2,
    ]);
    expect(frame(400, 160, 10, 24, false).bottom).toBe(4);
  });
  test.each([
    [35, 20, 1],
    [10, 20, 4],
    [8, 60, 9],
  ])("band %d, widest label %d: every %d", (band, label, k) =>
    expect(labelEvery(band, label)).toBe(k),
  );
  test("bars share min(band × 0.7, 56 × series), centred, from the zero line", () => {
    const s = yScale([0, 10]);
    const f = frame(224, 160, 2, 0);
    const r = barRect(0, 0, 1, 10, s, f);
    expect(f.band).toBe(100);
    expect(r.width).toBe(56);
    expect(r.x).toBe(16 + 22);
    expect(r.y + r.height).toBeCloseTo(f.top + f.plotHeight);
    expect(r.radius).toBe(2);
    const two = barRect(1, 1, 2, 5, s, f);
    expect(two.width).toBe(35);
    expect(two.x).toBe(16 + 100 + 15 + 35);
    expect(barRect(0, 0, 1, -3, s, f).height).toBe(0); // clamped into the range
  });
  test("lines break at empty values", () => {
    const s = yScale([0, 10]);
    const f = frame(116, 110, 3, 0);
    expect(linePath([10, null, 0], s, f)).toBe("M31.33,10M92.67,86");
  });
  test("close reference labels move left of each other", () => {
    const plates = [
      { y: 50, width: 60 },
      { y: 60, width: 40 },
      { y: 120, width: 40 },
    ];
    expect([0, 1, 2].map((i) => referenceLabelRight(plates, i, 400))).toEqual([400, 334, 400]);
  });
  test("tooltips stay 56 px from the sides; entrance lengths", () => {
    expect([tooltipX(10, 400), tooltipX(390, 400), tooltipX(200, 400)]).toEqual([56, 344, 200]);
    expect([
      entranceMs("full", false),
      entranceMs("subtle", false),
      entranceMs("full", true),
      entranceMs("off", false),
    ]).toEqual([900, 300, 0, 0]);
  });
});

describe("heat map", () => {
  test.each([
    // end, week start, first cell, future cells
    ["2026-12-18", 1, "2025-12-15", 2], // Friday: Sat and Sun of the last week are future
    ["2026-12-20", 1, "2025-12-15", 0], // a Sunday closing a Monday week adds no column
    ["2026-12-20", 7, "2025-12-21", 6],
    ["2026-12-19", 7, "2025-12-14", 0],
  ] as const)("window ending %s (week start %d)", (end, ws, first, future) => {
    const cells = heatWindow(end, ws, 53);
    expect(cells).toHaveLength(371);
    expect(cells[0]!.day).toBe(first);
    expect(cells.filter((c) => c.future)).toHaveLength(future);
    expect(cells.findLast((c) => !c.future)!.day).toBe(end);
    expect(cells[8]).toMatchObject({ row: 1, column: 1 });
  });
  test.each([
    [[10, 20, 40], undefined, [1, 2, 4]],
    [[5, 5], undefined, [4, 4]],
    [[true, false, undefined], undefined, [4, -1, 0]],
    [[0, 2, 4, 9], { min: 0, max: 4 }, [1, 3, 4, 4]],
  ] as const)("levels of %j", (values, range, levels) => {
    expect(heatLevels(values as never, range)).toEqual(levels);
  });
  test("month labels skip a 1st less than 3 columns after the last label", () => {
    const cells = heatWindow("2026-12-18", 1, 53);
    const labels = monthLabels(cells, 53);
    expect(labels[0]).toMatchObject({ text: "Jan" });
    expect(labels.map((l) => l.text)).toEqual([
      "Jan",
      "Feb",
      "Mar",
      "Apr",
      "May",
      "Jun",
      "Jul",
      "Aug",
      "Sep",
      "Oct",
      "Nov",
      "Dec",
    ]);
    expect(labels.reduce((n, l) => n + l.span, labels[0]!.column)).toBe(53);
    expect(
      monthLabels(
        [
          { day: "2026-01-01", row: 0, column: 0, future: false },
          { day: "2026-02-01", row: 0, column: 2, future: false },
        ],
        4,
      ).map((l) => l.text),
    ).toEqual(["Jan"]);
  });
  test("weekday rows, arrows and delays", () => {
    expect(weekdayLabels(1).map((w) => w.row)).toEqual([0, 2, 4]);
    expect(weekdayLabels(7).map((w) => w.row)).toEqual([1, 3, 5]);
    expect([
      heatMove(20, "ArrowLeft", 30),
      heatMove(3, "ArrowLeft", 30),
      heatMove(25, "ArrowRight", 30),
      heatMove(5, "ArrowDown", 30),
      heatMove(0, "ArrowUp", 30),
    ]).toEqual([13, 3, 25, 6, 0]);
    expect(cellDelay(2, 3, "full")).toBeCloseTo(24);
    expect([cellDelay(2, 3, "subtle"), cellDelay(2, 3, "off")]).toEqual([24, 0]);
  });
});
