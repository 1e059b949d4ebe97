import { describe, expect, it } from "vitest";
import { gramsOf, per100gFromLabel, round } from "../../src/nutrition/amounts";
import { checkedBarcode } from "../../src/nutrition/barcode";
import {
  amountText,
  calorieSplit,
  defaultMeal,
  estimate,
  kcalText,
  summaryText,
  targetState,
  targetText,
} from "../../src/nutrition/wording";

const portions = [{ id: "p1", label: "1 slice", grams: 30 }];

describe("grams of an amount", () => {
  it.each([
    [2, "tbsp", 0.92, 27.21],
    [2, "tbsp", null, undefined],
    [1.5, "portion:p1", null, 45],
    [1, "portion:gone", null, undefined],
    [1, "kg", null, 1000],
    [1, "oz", null, 28.35],
    [1, "piece", null, undefined],
    [0, "g", null, undefined],
  ])("%s %s at %s g/ml is %s g", (amount, unit, density, grams) => {
    const g = gramsOf(amount, unit, portions, density);
    expect(g === undefined ? undefined : round(g, 2)).toBe(grams);
  });
  it("turns label numbers into per 100 g", () => {
    expect(per100gFromLabel(120, 30)).toBe(400);
  });
});

describe("the default meal", () => {
  const meals = [
    { id: "d", name: "Dinner", defaultTime: "19:00", position: 2 },
    { id: "b", name: "Breakfast", defaultTime: "07:30", position: 0 },
    { id: "l", name: "Lunch", defaultTime: "12:30", position: 1 },
    { id: "s", name: "Snacks", defaultTime: null, position: 3 },
  ];
  it.each([
    ["11:45", "Lunch"],
    ["06:00", "Breakfast"],
    ["11:29", "Breakfast"],
    ["23:00", "Dinner"],
  ])("at %s it is %s", (now, name) => {
    expect(defaultMeal(meals, now)?.name).toBe(name);
  });
  it("falls back to the first meal", () => {
    expect(defaultMeal([meals[3]!], "10:00")?.name).toBe("Snacks");
  });
});

describe("the calorie split", () => {
  it.each([
    [30, 50, 20, { protein: 24, carbs: 40, fat: 36 }],
    [67, 133, 0, { protein: 34, carbs: 66, fat: 0 }],
    [1, 1, 1, { protein: 24, carbs: 23, fat: 53 }],
  ])("protein %s, carbs %s, fat %s", (p, c, f, want) => {
    const s = calorieSplit({ proteinG: p, carbsG: c, fatG: f })!;
    expect(s).toEqual(want);
    expect(s.protein + s.carbs + s.fat).toBe(100);
  });
  it("is nothing without calories", () => {
    expect(calorieSplit({ proteinG: 0, carbsG: 0, fatG: 0 })).toBeUndefined();
  });
});

describe("formatting", () => {
  it.each([
    [0.4, "g", "0.4 g"],
    [12.6, "g", "13 g"],
    [1234.4, "mg", "1,234 mg"],
  ])("%s %s reads %s", (n, u, text) => expect(amountText(n, u)).toBe(text));
  it("summarises", () => {
    expect(kcalText(1234.6)).toBe("1,235 kcal");
    expect(
      summaryText({
        kcal: 500,
        proteinG: 30,
        carbsG: 50,
        fatG: 20,
        satFatG: 0,
        fiberG: 0,
        sugarG: 0,
        sodiumMg: 0,
      }),
    ).toBe("500 kcal · 30 g protein · 50 g carbs · 20 g fat");
  });
  it.each([
    [{ consumed: 92, min: 50, max: 80, unit: "g" }, "50–80 g", "12 g over"],
    [{ consumed: 30, min: 50, max: null, unit: "g" }, "At least 50 g", "20 g to go"],
    [{ consumed: 60, min: 50, max: null, unit: "g" }, "At least 50 g", "Reached"],
    [{ consumed: 1500, min: null, max: 2000, unit: "kcal" }, "Up to 2,000 kcal", "500 kcal left"],
  ])("target %o", (t, text, state) => {
    expect(targetText(t)).toBe(text);
    expect(targetState(t)).toBe(state);
  });
});

describe("the estimate", () => {
  const base = { sex: "female" as const, activity: 1.375, aim: 1 };
  it.each([
    [
      { weightKg: 60, heightCm: 165, age: 30 },
      { kcal: 1800, proteinG: 95 },
    ],
    [{ weightKg: 60, heightCm: 165, age: 17 }, undefined],
    [{ weightKg: 10, heightCm: 165, age: 30 }, undefined],
    [{ weightKg: 60, heightCm: 400, age: 30 }, undefined],
    [{ weightKg: 60, heightCm: 165, age: 200 }, undefined],
    [{ weightKg: 60, heightCm: undefined, age: 30 }, undefined],
  ])("%o gives %o", (i, want) => {
    expect(estimate({ ...base, ...i })).toEqual(want);
  });
});

describe("typed barcodes", () => {
  it.each([
    ["4006381333931", "4006381333931"],
    ["4006 3813-33931", "4006381333931"],
    ["4006381333932", undefined],
    ["01234565", "01234565"],
    ["96385074", "96385074"],
    ["12345", undefined],
    ["abcdefgh", undefined],
  ])("%s", (typed, want) => expect(checkedBarcode(typed)).toBe(want));
});
