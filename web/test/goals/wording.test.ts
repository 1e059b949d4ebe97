import { readFileSync } from "node:fs";
import { describe, expect, test } from "vitest";
import {
  defaultMeasure,
  defaultPeriod,
  kgToLb,
  lbToKg,
  newGoalLink,
} from "../../src/goals/amounts";
import type { GoalStatus, GoalWords } from "../../src/goals/types";
import {
  daysLeftText,
  defaultName,
  hitsText,
  paceText,
  ruleText,
  statusLabel,
  streakText,
  subjectText,
  valueText,
} from "../../src/goals/wording";

const vectors = JSON.parse(
  readFileSync(new URL("../../../service/tests/vectors/goal_names.json", import.meta.url), "utf8"),
) as {
  goal: GoalWords & {
    metric?: { name: string; unit: { kind: string; symbol: string; factor: number } };
  };
  name: string;
}[];

describe("default names (the table the service's tests read too)", () => {
  test.each(vectors.map((v) => [v.name, v.goal] as const))("%s", (name, goal) => {
    expect(defaultName(goal as GoalWords)).toBe(name);
  });
});

const kcal = { name: "Calories", unit: { kind: "energy" as const, symbol: "kcal", factor: 1 } };
const kg = { name: "Weight", unit: { kind: "weight" as const, symbol: "kg", factor: 1 } };
const status = (over: Partial<GoalStatus> = {}): GoalStatus => ({
  state: "active",
  met: false,
  progress: 0,
  value: null,
  streak: 0,
  hits: 0,
  buckets: 0,
  daysLeft: null,
  periodStart: "2026-12-14",
  periodEnd: "2026-12-21",
  ...over,
});

describe("goal wording", () => {
  test.each([
    [{ source: "metric", measure: "sum", targetMax: 2000, period: "day", metric: kcal }, null, "—"],
    [
      { source: "metric", measure: "sum", targetMax: 2000, period: "day", metric: kcal },
      1850,
      "1,850 kcal limit 2,000 kcal",
    ],
    [
      { source: "metric", measure: "last", targetMin: 86, targetMax: 90, metric: kg },
      88,
      "88 kg of 86–90 kg",
    ],
    [{ source: "metric", measure: "last", targetMin: 70, metric: kg }, 72.5, "72.5 kg of 70 kg"],
    [
      { source: "workout", measure: "count", targetMin: 3, period: "week" },
      1,
      "1 workout of 3 workouts",
    ],
  ] as const)("value of %j with %s", (w, value, text) => {
    expect(valueText(w as GoalWords, value)).toBe(text);
  });
  test("rules, subjects and the status line", () => {
    expect(ruleText({ source: "metric", measure: "last", targetMin: 70, metric: kg })).toBe(
      "At least 70 kg",
    );
    expect(
      ruleText({
        source: "workout",
        measure: "count",
        targetMin: 3,
        period: "week",
        periodEvery: 2,
      }),
    ).toBe("Every 2 weeks: at least 3 workouts");
    expect(
      subjectText({
        source: "exercise",
        measure: "count",
        exercise: { name: "Squat" },
        rowMinWeightKg: 100,
      }),
    ).toBe("Squat sets ≥ 100 kg");
    expect(
      subjectText({ source: "metric", measure: "avg", metric: kg, project: { name: "Thesis" } }),
    ).toBe("Weight on Thesis · average");
    expect(statusLabel(status({ met: true }), "week")).toBe("Hit this week");
    expect(statusLabel(status(), null)).toBe("Behind");
    expect(statusLabel(status({ state: "missed" }), null)).toBe("Missed");
    expect(streakText(status({ streak: 3 }), "week", 2)).toBe("3 2-week streak");
    expect(hitsText(status({ hits: 1, buckets: 1 }), "day")).toBe("1 of 1 day hit");
    expect([daysLeftText(0), daysLeftText(1), daysLeftText(5), daysLeftText(null)]).toEqual([
      "Ends today",
      "1 day left",
      "5 days left",
      undefined,
    ]);
    expect(
      paceText(
        { source: "workout", measure: "count", targetMin: 4, period: "week" },
        status({ value: 1 }),
        0.25,
      ),
    ).toBe("On pace for 4 workouts");
    expect(
      paceText(
        { source: "metric", measure: "last", targetMin: 4, period: "week", metric: kg },
        status({ value: 1 }),
        0.5,
      ),
    ).toBe(undefined);
  });
});

describe("form amounts and defaults", () => {
  test.each([
    [150, 68.04],
    [200, 90.72],
    [0.5, 0.227],
  ])("%d lb → %d kg, and back", (lb, kgValue) => {
    expect(lbToKg(lb)).toBe(kgValue);
    expect(kgToLb(lbToKg(lb))).toBe(lb);
  });
  test.each([
    ["metric", "duration", "sum", "day"],
    ["metric", "weight", "last", null],
    ["metric", "likert", "avg", "day"],
    ["metric", "boolean", "sum", "week"],
    ["metric", "distance", "sum", "week"],
    ["review", undefined, "count", "day"],
    ["workout", undefined, "count", "week"],
  ] as const)("%s %s: measure %s, period %s", (source, kind, measure, period) => {
    expect(defaultMeasure(source, kind)).toBe(measure);
    expect(defaultPeriod(source, defaultMeasure(source, kind), kind)).toBe(period);
  });
  test("the new-goal link keeps the non-empty keys in order", () => {
    expect(newGoalLink({ period: "day", metricId: "m1", source: "metric", projectId: null })).toBe(
      "/goals/create?source=metric&metricId=m1&period=day",
    );
  });
});
