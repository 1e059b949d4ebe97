import { describe, expect, test } from "vitest";
import { Temporal } from "temporal-polyfill";
import { allowedValues, formatValue, unitCode } from "../../src/metrics/format";
import { logPrefill } from "../../src/metrics/prefill";
import { coverage, recentAverage, summarise } from "../../src/metrics/summary";
import type { Unit } from "../../src/metrics/types";

const unit = (over: Partial<Unit>): Unit => ({
  id: "u",
  accountId: null,
  code: "u",
  name: "U",
  symbol: "",
  kind: "scalar",
  factor: 1,
  offset: 0,
  ...over,
});

describe("value formats and unit codes", () => {
  test.each([
    [90, unit({ kind: "duration", symbol: "min", factor: 60 }), "1 h 30 min"],
    [true, unit({ kind: "boolean" }), "Yes"],
    [0, unit({ kind: "boolean" }), "No"],
    [3, unit({ kind: "likert" }), "Agree"],
    [1234.567, unit({ symbol: "kg", kind: "weight" }), "1,234.57 kg"],
    [42, unit({ symbol: "%", kind: "percent", factor: 0.01 }), "42%"],
    [7, unit({}), "7"],
  ] as const)("%s", (value, u, text) => expect(formatValue(value, u)).toBe(text));
  test.each([
    ["Beats / min", "bpm", "beats-min"],
    ["!!!", "x", "x"],
    ["!!!", "?", "unit"],
    ["A very long unit name indeed", "", "a-very-long-unit-nam"],
  ])("%s / %s → %s", (name, symbol, code) => expect(unitCode(name, symbol)).toBe(code));
  test("allowed values", () => {
    expect(allowedValues(unit({ kind: "percent", symbol: "%", factor: 0.01 }))).toEqual({
      min: 0,
      max: 100,
    });
    expect(allowedValues(unit({ kind: "weight" }))).toEqual({ min: 0 });
    expect(allowedValues(unit({ kind: "likert" }))).toEqual({ min: 0, max: 4 });
  });
});

describe("summary", () => {
  test("streaks: the 1st, 2nd, 3rd and 5th with today the 5th", () => {
    const s = summarise(
      ["2026-03-01", "2026-03-02", "2026-03-03", "2026-03-05"].map((day) => ({ day, value: 1 })),
      "2026-03-05",
    );
    expect([s.currentStreak, s.longestStreak]).toEqual([1, 3]);
  });
  test("yes/no: true, false, true", () => {
    const s = summarise(
      [
        { day: "2026-03-01", value: true },
        { day: "2026-03-02", value: false },
        { day: "2026-03-03", value: true },
      ],
      "2026-03-03",
    );
    expect([s.daysLogged, s.yes, Math.round(s.yesRate! * 100), s.currentStreak]).toEqual([
      3, 2, 67, 1,
    ]);
  });
  test("lowest is the first smallest, highest the last largest; averages; coverage never above 100 %", () => {
    const days = [
      { day: "2026-03-01", value: 2 },
      { day: "2026-03-02", value: 5 },
      { day: "2026-03-03", value: 2 },
      { day: "2026-03-04", value: 5 },
    ];
    const s = summarise(days, "2026-03-04");
    expect([s.lowest!.day, s.highest!.day, s.total, s.average]).toEqual([
      "2026-03-01",
      "2026-03-04",
      14,
      3.5,
    ]);
    expect(recentAverage(days, "2026-03-04", 2)).toBe(3.5);
    expect(coverage(days, "2026-03-01", "2026-03-04")).toBe(1);
    expect(coverage(days, "2026-03-03", "2026-03-04")).toBe(1);
    expect(coverage(days, "2026-02-27", "2026-03-04")).toBeCloseTo(4 / 6);
  });
});

describe("log prefill", () => {
  const now = Temporal.ZonedDateTime.from("2026-03-05T08:00[Europe/Berlin]");
  test.each([
    ["2026-03-04", "23:30", "2026-03-04T23:30", true],
    ["2026-03-05", "23:30", "2026-03-05T08:00", true],
    ["2026-03-04", undefined, "2026-03-04T12:00", true],
    ["2026-03-04", "25:00", "2026-03-04T12:00", true],
    ["2026-03-09", "10:00", "2026-03-05T08:00", false],
    ["2026-02-30", "10:00", "2026-03-05T08:00", false],
    [undefined, undefined, "2026-03-05T08:00", false],
  ] as const)("date %s time %s", (date, time, when, prefilled) => {
    expect(logPrefill(now, date, time)).toEqual({ when, prefilled });
  });
});
