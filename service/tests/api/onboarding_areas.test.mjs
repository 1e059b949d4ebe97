import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient } from "./support.mjs";
import { mustOk } from "./notes_support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

const names = (items) => items.map((i) => `${i.kind}:${i.name}`);
const questionsOf = async (client) =>
  Object.fromEntries((await mustOk(client.get("/api/onboarding"))).questionnaire.steps.flatMap((s) => s.questions).map((q) => [q.id, q]));
const only = { starter_notes: [], flashcards: false };

test("the metrics, goals and schedule steps ask their questions", async () => {
  const q = await questionsOf(await signedInClient(service));
  assert.equal(q.trackers.kind, "multi");
  assert.deepEqual(q.trackers.options.map((o) => o.value), ["weight", "sleep", "water", "steps"]);
  assert.equal(q.lose_weight.kind, "boolean");
  assert.equal(q.lose_weight.default, false);
  assert.deepEqual([q.goal_weight.kind, q.goal_weight.requires, q.goal_weight.unit], ["number", "lose_weight", "weight"]);
  assert.deepEqual([q.goal_weight.min, q.goal_weight.max], [20, 1000]);
  assert.equal(q.reflections.kind, "multi");
  assert.deepEqual(q.reflections.options.map((o) => o.value), ["daily", "weekly", "monthly"]);
});

test("starter metrics, a weight goal and reflections are made by their areas, once", async () => {
  const ada = await signedInClient(service);
  const answers = { ...only, units: "imperial", trackers: ["sleep", "steps"], lose_weight: true, goal_weight: 160, reflections: ["daily", "monthly"] };
  const preview = await mustOk(ada.post("/api/onboarding/preview", { answers }));
  assert.deepEqual(preview.items, [
    { kind: "metric", name: "Weight", detail: "lb" },
    { kind: "metric", name: "Sleep", detail: "h" },
    { kind: "metric", name: "Steps", detail: "count" },
    { kind: "goal", name: "Lose weight", detail: "Reach 160 lb" },
    { kind: "schedule", name: "Daily journal", detail: "Every day" },
    { kind: "schedule", name: "Monthly review", detail: "On the 1st of every month" },
  ]);
  assert.equal((await mustOk(ada.get("/api/metrics"))).items.length, 0, "a preview creates nothing");

  const both = await Promise.all([ada.post("/api/onboarding", { answers }), ada.post("/api/onboarding", { answers })]);
  for (const r of both) assert.equal(r.status, 200, r.text);
  assert.deepEqual(both.flatMap((r) => names(r.json.created)).sort(), names(preview.items).sort());

  const metrics = (await mustOk(ada.get("/api/metrics"))).items;
  assert.deepEqual(metrics.map((m) => [m.name, m.unit.code]), [["Weight", "lb"], ["Sleep", "h"], ["Steps", "count"]]);
  const goals = (await mustOk(ada.get("/api/goals"))).items;
  assert.equal(goals.length, 1);
  assert.deepEqual([goals[0].name, goals[0].source, goals[0].metricId, goals[0].measure, goals[0].targetMax], ["Lose weight", "metric", metrics[0].id, "last", 160]);
  const schedules = (await mustOk(ada.get("/api/schedules"))).items;
  assert.deepEqual(schedules.map((s) => [s.name, s.kind, s.freq]).sort(), [["Daily journal", "task", "day"], ["Monthly review", "task", "month"]]);

  // Their records are in the search index like any other.
  const hits = await mustOk(ada.get("/api/search?q=review"));
  assert.deepEqual(hits.map((h) => `${h.kind}:${h.title}`), ["schedule:Monthly review"]);

  // A second run: what is there (ignoring case) is left alone; the rest is added.
  await mustOk(ada.patch(`/api/metrics/${metrics[1].id}`, { name: "SLEEP" }));
  const again = await mustOk(ada.post("/api/onboarding", { answers: { ...only, trackers: ["sleep", "water"], reflections: ["weekly", "daily"] } }));
  assert.deepEqual(names(again.created), ["metric:Water", "schedule:Weekly review"]);
  assert.deepEqual(names(again.skipped), ["metric:Sleep", "schedule:Daily journal"]);
});

test("a shown goal weight out of range names its field; hidden it is ignored", async () => {
  const ada = await signedInClient(service);
  for (const [answers, field] of [
    [{ lose_weight: true, goal_weight: 5 }, "answers/goal_weight"],
    [{ lose_weight: true, goal_weight: "70" }, "answers/goal_weight"],
    [{ trackers: ["weight", "height"] }, "answers/trackers"],
    [{ reflections: "daily" }, "answers/reflections"],
    [{ lose_weight: "yes" }, "answers/lose_weight"],
  ]) {
    const r = await ada.post("/api/onboarding/preview", { answers: { ...only, ...answers } });
    assert.equal(r.status, 422, JSON.stringify(answers));
    assert.deepEqual(r.json.errors.map((e) => e.field), [field]);
  }
  const hidden = await mustOk(ada.post("/api/onboarding/preview", { answers: { ...only, trackers: [], lose_weight: false, goal_weight: 5 } }));
  assert.deepEqual(hidden.items, []);
});

test("a weight goal on a Weight metric the user already had counts in that metric's unit", async () => {
  const ada = await signedInClient(service);
  const kg = (await mustOk(ada.get("/api/units?limit=100"))).items.find((u) => u.code === "kg");
  const weight = await mustOk(ada.post("/api/metrics", { name: "weight", unitId: kg.id }), 201);
  const r = await mustOk(ada.post("/api/onboarding", { answers: { ...only, units: "imperial", trackers: [], lose_weight: true, goal_weight: 154 } }));
  assert.deepEqual(names(r.created), ["goal:Lose weight"]);
  assert.deepEqual(names(r.skipped), ["metric:Weight"]);
  const [goal] = (await mustOk(ada.get("/api/goals"))).items;
  assert.equal(goal.metricId, weight.id);
  assert.ok(Math.abs(goal.targetMax - 154 * 0.45359237) < 1e-6, String(goal.targetMax));
});
