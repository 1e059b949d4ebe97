import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient } from "./support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

async function ok(p) {
  const r = await p;
  assert.ok(r.status >= 200 && r.status < 300, `${r.status}: ${r.text}`);
  return r.json;
}
const put = (client, path, body) => client.request("PUT", path, { body });
const fieldsOf = (r) => Object.fromEntries((r.json?.errors ?? []).map((e) => [e.field, e.message]));
const today = () => new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Berlin" }).format(new Date());
function addDays(day, n) {
  const d = new Date(`${day}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + n);
  return d.toISOString().slice(0, 10);
}
const near = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-6, `${what}: ${a} vs ${b}`);
const oats = { kcal: 380, fatG: 7, satFatG: 1, carbsG: 66, fiberG: 10, sugarG: 1, proteinG: 13, sodiumMg: 5 };

async function meals(client) {
  return (await ok(client.get("/api/nutrition/meals"))).items;
}

test("meals start as the four defaults; a meal with entries is hidden, not deleted", async () => {
  const ada = await signedInClient(service);
  const list = await meals(ada);
  assert.deepEqual(list.map((m) => [m.name, m.defaultTime]), [["Breakfast", "07:30"], ["Lunch", "12:30"], ["Dinner", "19:00"], ["Snacks", null]]);
  const [breakfast, lunch] = list;
  const day = today();
  await ok(ada.post("/api/nutrition/log", { date: day, mealId: lunch.id, kind: "quick", name: "Soup", nutrition: { kcal: 200 } }));
  assert.equal((await ada.delete(`/api/nutrition/meals/${lunch.id}`)).status, 204);
  assert.equal((await ada.delete(`/api/nutrition/meals/${breakfast.id}`)).status, 204);
  assert.deepEqual((await meals(ada)).map((m) => m.name), ["Dinner", "Snacks"]);
  const d = await ok(ada.get(`/api/nutrition/day?date=${day}`));
  assert.deepEqual(d.meals.map((m) => m.meal.name), ["Lunch", "Dinner", "Snacks"]);
  assert.equal(d.meals[0].entries[0].name, "Soup");
  // Moves and times; the last meal stays.
  const [dinner, snacks] = await meals(ada);
  await ok(ada.patch(`/api/nutrition/meals/${snacks.id}`, { position: 0, defaultTime: "15:00", name: "  " }));
  assert.deepEqual((await meals(ada)).map((m) => [m.name, m.defaultTime]), [["Snacks", "15:00"], ["Dinner", "19:00"]]);
  assert.equal((await ada.patch(`/api/nutrition/meals/${snacks.id}`, { defaultTime: "25:00" })).status, 422);
  assert.equal((await ada.delete(`/api/nutrition/meals/${dinner.id}`)).status, 204);
  assert.equal((await ada.delete(`/api/nutrition/meals/${snacks.id}`)).status, 422);
  const bob = await signedInClient(service);
  assert.equal((await bob.patch(`/api/nutrition/meals/${snacks.id}`, { name: "Mine" })).status, 404);
});

test("foods: checks, own and shared, search with hostile text, frozen numbers", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const cases = [
    [{ name: " " }, { name: "Give the food a name" }],
    [{ name: "x".repeat(101) }, { name: "At most 100 characters" }],
    [{ name: "Oats", densityGPerMl: 0 }, { densityGPerMl: "More than 0 and at most 5 g/ml" }],
    [{ name: "Oats", portions: [{ label: "", grams: 10 }, { label: "cup", grams: 0 }] }, { "portions/0": "Each portion needs a name and a weight", "portions/1": "Each portion needs a name and a weight" }],
    [{ name: "Oats", per100g: { ...oats, fatG: 101, kcal: -1 } }, { "per100g/fatG": "At most 100", "per100g/kcal": "At least 0" }],
    [{ name: "Oats", barcode: "4006381333932" }, { barcode: "Type the 8 to 14 digits under the barcode." }],
  ];
  for (const [body, errors] of cases) {
    const r = await ada.post("/api/nutrition/foods", body);
    assert.equal(r.status, 422, JSON.stringify(body));
    assert.deepEqual(fieldsOf(r), errors, JSON.stringify(body));
  }
  const food = await ok(ada.post("/api/nutrition/foods", { name: "Chicken breast", brand: "Farm", per100g: { ...oats, kcal: 165, proteinG: 31 }, portions: [{ label: "1 fillet", grams: 150 }], densityGPerMl: null }));
  assert.equal(food.custom, true);
  assert.equal(food.nutritionTracked, true);
  assert.equal((await bob.get(`/api/nutrition/foods/${food.id}`)).status, 404);
  assert.equal((await put(bob, `/api/nutrition/foods/${food.id}`, { name: "Mine" })).status, 404);
  // Every word a prefix, in any order; own foods first; hostile text is only text.
  const found = await ok(ada.get(`/api/nutrition/foods?q=${encodeURIComponent("bre chick")}`));
  assert.equal(found.items[0].id, food.id);
  assert.ok(found.items.some((f) => !f.custom && f.name.startsWith("Chicken breast")), "the shared food too");
  assert.deepEqual((await ok(ada.get("/api/nutrition/foods?q=chick&mine=true"))).items.map((f) => f.id), [food.id]);
  assert.ok(!(await ok(bob.get(`/api/nutrition/foods?q=chick`))).items.some((f) => f.id === food.id));
  for (const q of [`"`, `') OR 1=1 --`, "NEAR(a b)", "*", "a:* | !b", "banana\" OR \"x", "é"]) {
    const r = await bob.get(`/api/nutrition/foods?q=${encodeURIComponent(q)}`);
    assert.equal(r.status, 200, q);
  }
  const banana = (await ok(bob.get("/api/nutrition/foods?q=banana"))).items.find((f) => f.name === "Banana, raw");
  assert.equal(banana.per100g.kcal, 89);
  assert.equal(banana.attribution, "Source: USDA FoodData Central");
  assert.equal((await put(bob, `/api/nutrition/foods/${banana.id}`, { name: "Mine" })).status, 403);
  assert.equal((await bob.delete(`/api/nutrition/foods/${banana.id}`)).status, 403);

  // Numbers frozen at logging: the food's later edit and deletion change nothing logged.
  const [breakfast] = await meals(ada);
  const entry = await ok(ada.post("/api/nutrition/log", { date: today(), mealId: breakfast.id, kind: "food", foodId: food.id, amount: 2, unit: "portion", portionId: food.portions[0].id }));
  assert.equal(entry.grams, 300);
  near(entry.nutrition.kcal, 495, "kcal");
  await ok(put(ada, `/api/nutrition/foods/${food.id}`, { name: "Chicken breast", per100g: { ...oats, kcal: 100 }, portions: [{ id: food.portions[0].id, label: "1 fillet", grams: 200 }] }));
  near((await ok(ada.get(`/api/nutrition/log/${entry.id}`))).nutrition.kcal, 495, "after the edit");
  const changed = await ok(ada.patch(`/api/nutrition/log/${entry.id}`, { amount: 1 }));
  assert.equal(changed.grams, 150, "rescaled from the portion as logged");
  near(changed.nutrition.kcal, 247.5, "rescaled from the numbers as logged");
  assert.equal((await ada.delete(`/api/nutrition/foods/${food.id}`)).status, 204);
  near((await ok(ada.get(`/api/nutrition/log/${entry.id}`))).nutrition.kcal, 247.5, "after deletion");
  assert.equal((await bob.get(`/api/nutrition/log/${entry.id}`)).status, 404);
});

test("entries of three kinds add up; untracked ones are counted when the food gets numbers", async () => {
  const ada = await signedInClient(service);
  const [breakfast, lunch] = await meals(ada);
  const day = today();
  const oil = (await ok(ada.get("/api/nutrition/foods?q=olive%20oil"))).items.find((f) => f.name === "Olive oil");
  const spoon = await ok(ada.post("/api/nutrition/log", { date: day, mealId: breakfast.id, kind: "food", foodId: oil.id, amount: 2, unit: "tbsp", portionId: null }));
  near(spoon.grams, 2 * 14.7868 * 0.92, "2 tbsp at 0.92 g/ml");
  const mystery = await ok(ada.post("/api/nutrition/foods", { name: "Granny's stew", portions: [] }));
  assert.equal(mystery.nutritionTracked, false);
  const stew = await ok(ada.post("/api/nutrition/log", { date: day, mealId: lunch.id, kind: "food", foodId: mystery.id, amount: 250, unit: "g" }));
  const cupOfStew = await ok(ada.post("/api/nutrition/log", { date: day, mealId: lunch.id, kind: "food", foodId: mystery.id, amount: 1, unit: "cup" }));
  assert.equal(stew.untrackedCount, 1);
  assert.equal(cupOfStew.grams, null);
  await ok(ada.post("/api/nutrition/log", { date: day, mealId: lunch.id, kind: "quick", nutrition: { kcal: 120, proteinG: 3 } }));
  let d = await ok(ada.get(`/api/nutrition/day?date=${day}`));
  assert.equal(d.untrackedCount, 2);
  near(d.totals.kcal, spoon.nutrition.kcal + 120, "day kcal");
  assert.deepEqual(d.planned, []);
  assert.equal((await ok(ada.get("/api/nutrition/foods?untracked=true"))).items.length, 1);

  await ok(put(ada, `/api/nutrition/foods/${mystery.id}`, { name: "Granny's stew", per100g: { ...oats, kcal: 100 } }));
  d = await ok(ada.get(`/api/nutrition/day?date=${day}`));
  assert.equal(d.untrackedCount, 1, "the cup still has no grams");
  near(d.totals.kcal, spoon.nutrition.kcal + 120 + 250, "the stew now counts");

  const cases = [
    [{ date: "2026-13-01", mealId: lunch.id, kind: "quick", nutrition: { kcal: 1 } }, { date: "Must be a day (YYYY-MM-DD)" }],
    [{ date: day, mealId: lunch.id, kind: "quick", nutrition: { proteinG: 3 } }, { "nutrition/kcal": "Quick add needs the calories." }],
    [{ date: day, mealId: lunch.id, kind: "food", foodId: oil.id, amount: 0, unit: "g" }, { amount: "More than 0" }],
    [{ date: day, mealId: lunch.id, kind: "food", foodId: oil.id, amount: 1, unit: "bucket" }, { unit: "Choose a unit" }],
  ];
  for (const [body, errors] of cases) {
    const r = await ada.post("/api/nutrition/log", body);
    assert.equal(r.status, 422, JSON.stringify(body));
    assert.deepEqual(fieldsOf(r), errors, JSON.stringify(body));
  }
  const portion = await ada.post("/api/nutrition/log", { date: day, mealId: lunch.id, kind: "food", foodId: oil.id, amount: 1, unit: "portion", portionId: "6f1c1a52-2f6a-4c5e-9a3e-111111111111" });
  assert.deepEqual(fieldsOf(portion), { portionId: "Choose a portion" });
  const bob = await signedInClient(service);
  assert.equal((await bob.post("/api/nutrition/log", { date: day, mealId: lunch.id, kind: "quick", nutrition: { kcal: 1 } })).status, 404);
  const [bobMeal] = await meals(bob);
  assert.equal((await bob.post("/api/nutrition/log", { date: day, mealId: bobMeal.id, kind: "food", foodId: mystery.id, amount: 1, unit: "g" })).status, 404);

  // Recent: one item per food, newest first; history: logged days only.
  const recent = await ok(ada.get("/api/nutrition/recent"));
  assert.deepEqual(recent.items.map((i) => i.kind), ["quick", "food", "food"]);
  const h = await ok(ada.get(`/api/nutrition/history?from=${addDays(day, -6)}&to=${day}`));
  assert.deepEqual(h.days.map((x) => x.date), [day]);
  assert.equal((await ada.get(`/api/nutrition/history?from=${day}&to=${addDays(day, -1)}`)).status, 422);
  assert.equal((await ada.get(`/api/nutrition/history?from=${addDays(day, -400)}&to=${day}`)).status, 422);
});

test("a removed entry comes back exactly; copy takes entries as they were", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const [, lunch] = await meals(ada);
  const day = today();
  const food = await ok(ada.post("/api/nutrition/foods", { name: "Porridge oats", per100g: oats }));
  const entry = await ok(ada.post("/api/nutrition/log", { date: day, mealId: lunch.id, kind: "food", foodId: food.id, amount: 50, unit: "g" }));
  assert.equal((await ada.delete(`/api/nutrition/log/${entry.id}`)).status, 204);
  assert.equal((await ada.get(`/api/nutrition/log/${entry.id}`)).status, 404);
  await ok(put(ada, `/api/nutrition/foods/${food.id}`, { name: "Porridge oats", per100g: { ...oats, kcal: 1 } }));
  assert.equal((await bob.post("/api/nutrition/log", { restoreEntryId: entry.id })).status, 404);
  const back = await ok(ada.post("/api/nutrition/log", { restoreEntryId: entry.id }));
  assert.deepEqual(back, entry);
  assert.equal((await ada.post("/api/nutrition/log", { restoreEntryId: entry.id })).status, 404, "only once");

  const yesterday = addDays(day, -1);
  const r = await ok(ada.post("/api/nutrition/log/copy", { fromDate: day, toDate: yesterday }));
  assert.equal(r.copied, 1);
  const copied = (await ok(ada.get(`/api/nutrition/day?date=${yesterday}`))).meals[1].entries[0];
  assert.notEqual(copied.id, entry.id);
  assert.deepEqual({ ...copied, id: 0, date: 0, createdAt: 0 }, { ...entry, id: 0, date: 0, createdAt: 0 });
  assert.equal((await ok(bob.post("/api/nutrition/log/copy", { fromDate: day, toDate: yesterday }))).copied, 0);
});

test("targets are goals: kept keys update in place, dropped ones archive, set again they return", async () => {
  const ada = await signedInClient(service);
  const [breakfast] = await meals(ada);
  const bad = await put(ada, "/api/nutrition/targets", { targets: [{ nutrientKey: "protein", min: 80, max: 50 }, { nutrientKey: "kcal", min: -1 }, { nutrientKey: "nope", min: 1 }] });
  assert.equal(bad.status, 422);
  assert.deepEqual(fieldsOf(bad), { "targets/0/max": "Protein: “at most” is below “at least”", "targets/1/min": "Between 0 and 20,000 kcal", "targets/2/nutrientKey": "Choose a nutrient" });
  const first = await ok(put(ada, "/api/nutrition/targets", { targets: [{ nutrientKey: "kcal", min: 1700, max: 1900 }, { nutrientKey: "protein", min: 50, max: 80 }] }));
  assert.equal(first.items.length, 2);
  const goalOf = (items, key) => items.find((t) => t.nutrientKey === key).goalId;
  const proteinGoal = goalOf(first.items, "protein");
  await ok(ada.post("/api/nutrition/log", { date: today(), mealId: breakfast.id, kind: "quick", nutrition: { kcal: 600, proteinG: 92 } }));
  const day = await ok(ada.get(`/api/nutrition/day?date=${today()}`));
  const protein = day.targets.find((t) => t.nutrientKey === "protein");
  assert.deepEqual({ ...protein }, { goalId: proteinGoal, nutrientKey: "protein", consumed: 92, min: 50, max: 80, unit: "g" });
  const goal = await ok(ada.get(`/api/goals/${proteinGoal}`));
  assert.equal(goal.source, "nutrition");
  assert.equal(goal.status.value, 92);
  assert.equal(goal.status.met, false);
  // Listed together, each goal counts its own nutrient.
  const listed = (await ok(ada.get("/api/goals"))).items;
  assert.deepEqual(listed.map((g) => [g.name, g.status.value]).sort(), [["Calories", 600], ["Protein", 92]]);

  const second = await ok(put(ada, "/api/nutrition/targets", { targets: [{ nutrientKey: "protein", min: 60, max: null }] }));
  assert.deepEqual(second.items.map((t) => [t.nutrientKey, t.goalId, t.min, t.max]), [["protein", proteinGoal, 60, null]]);
  const kcalGoal = await ok(ada.get(`/api/goals/${goalOf(first.items, "kcal")}`));
  assert.ok(kcalGoal.archivedAt, "dropped: archived, with its history");
  const third = await ok(put(ada, "/api/nutrition/targets", { targets: [{ nutrientKey: "kcal", max: 2000 }, { nutrientKey: "protein", min: 60 }] }));
  assert.equal(goalOf(third.items, "kcal"), goalOf(first.items, "kcal"), "set again, the same goal");
  assert.equal((await ok(ada.get(`/api/goals/${goalOf(first.items, "kcal")}`))).archivedAt, null);
  assert.deepEqual((await ok(ada.get("/api/nutrition/targets"))).items.length, 2);
});

test("barcodes: digits and check digit, UPC-E, own codes found by nobody else", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  for (const code of ["", "12345", "4006381333932", "40063813339311", "abc4006381333931"]) {
    const r = await ada.post("/api/nutrition/barcodes", { code });
    assert.equal(r.status, 422, code);
    assert.deepEqual(fieldsOf(r), { code: "Type the 8 to 14 digits under the barcode." });
  }
  assert.equal((await ada.post("/api/nutrition/barcodes", { code: "4006381333931" })).status, 404);
  const food = await ok(ada.post("/api/nutrition/foods", { name: "Cola", barcode: "0 12345-00006 5" }));
  assert.equal(food.barcode, "00012345000065");
  // The same product as its UPC-E, its EAN-13 and its GTIN-14.
  for (const code of ["01234565", "0012345000065", "00012345000065", "012345-000065"]) {
    assert.equal((await ok(ada.post("/api/nutrition/barcodes", { code }))).id, food.id, code);
  }
  assert.equal((await bob.post("/api/nutrition/barcodes", { code: "012345000065" })).status, 404);
});
