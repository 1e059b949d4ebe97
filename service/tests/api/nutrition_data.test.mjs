// The shipped food data: every row adds up, and known foods have their known values.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

const file = new URL("../../data/foods/foods.tsv", import.meta.url);
const rows = readFileSync(file, "utf8").split("\n").filter((l) => l && !l.startsWith("#")).map((l) => {
  const c = l.split("\t");
  const [kcal, protein, fat, satFat, carbs, fiber, sugar, sodium] = c.slice(3, 11).map(Number);
  return { fdc: c[0], name: c[1], category: c[2], kcal, protein, fat, satFat, carbs, fiber, sugar, sodium, density: c[11], portions: c[12], cols: c.length };
});
// Alcohol and acetic acid carry calories the three macronutrients do not;
// these fruits and vegetables are counted with their own lower factors.
const EXCEPTIONS = new Set([
  "Beer, regular", "Wine, red", "Vinegar, cider",
  "Lime, raw", "Lemon juice, raw", "Green beans, raw", "Brussels sprouts, raw", "Parsley, fresh",
]);

test("each row is whole and its numbers add up", () => {
  assert.ok(rows.length >= 100, `${rows.length} foods`);
  const ids = new Set();
  const names = new Set();
  for (const r of rows) {
    const where = `${r.fdc} ${r.name}`;
    assert.equal(r.cols, 13, where);
    assert.match(r.fdc, /^\d+$/, where);
    assert.ok(!ids.has(r.fdc) && !names.has(r.name), `duplicate ${where}`);
    ids.add(r.fdc);
    names.add(r.name);
    for (const k of ["kcal", "protein", "fat", "satFat", "carbs", "fiber", "sugar", "sodium"]) {
      assert.ok(Number.isFinite(r[k]) && r[k] >= 0, `${where} ${k}`);
    }
    assert.ok(r.protein + r.fat + r.carbs <= 100.5, where);
    assert.ok(r.satFat <= r.fat, `${where}: saturated fat above fat`);
    assert.ok(r.sugar <= r.carbs && r.fiber <= r.carbs, `${where}: sugar or fibre above carbs`);
    // Within 15 % (or a few kcal for foods with next to none, like coffee) of
    // 4·protein + 4·carbs + 9·fat; leafy and green vegetables, whose energy
    // is worked out with their own lower factors, of the same with the
    // fibre left out of the carbs.
    const near = (estimate) => Math.abs(r.kcal - estimate) <= Math.max(0.15 * estimate, 4);
    if (!EXCEPTIONS.has(r.name)) {
      const atwater = 4 * r.protein + 4 * r.carbs + 9 * r.fat;
      const available = atwater - 4 * r.fiber;
      assert.ok(near(atwater) || near(available), `${where}: ${r.kcal} kcal vs ${atwater.toFixed(0)}`);
    }
    if (r.density) assert.ok(Number(r.density) > 0 && Number(r.density) <= 5, where);
    for (const p of r.portions.split("|").filter(Boolean)) {
      const [, label, grams] = /^(.+)=([\d.]+)$/.exec(p) ?? [];
      assert.ok(label && Number(grams) > 0 && Number(grams) <= 10000, `${where}: portion ${p}`);
    }
  }
});

test("known foods have their known values", () => {
  const find = (name) => rows.find((r) => r.name === name);
  const known = [
    ["Banana, raw", { kcal: 89, protein: 1.09, carbs: 22.84, fat: 0.33 }],
    ["Egg, whole, raw", { kcal: 143, protein: 12.56 }],
    ["Olive oil", { kcal: 884, fat: 100 }],
    ["Milk, whole, 3.25% fat", { kcal: 61 }],
  ];
  for (const [name, values] of known) {
    const r = find(name);
    assert.ok(r, name);
    for (const [k, v] of Object.entries(values)) assert.equal(r[k], v, `${name} ${k}`);
  }
  const groups = new Set(rows.map((r) => r.category));
  for (const g of ["Produce", "Dairy and eggs", "Meat and fish", "Grains", "Legumes", "Nuts and seeds", "Fats and oils", "Drinks"]) {
    assert.ok(groups.has(g), g);
  }
});
