import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient } from "./support.mjs";
import { mustOk } from "./notes_support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

const names = (items) => items.map((i) => `${i.kind}:${i.name}`);
const only = { starter_notes: [], flashcards: false, trackers: [], reflections: [] };
const plans = async (client) => (await mustOk(client.get("/api/workout-plans"))).items;

test("the workouts step asks for a split, full body by default", async () => {
  const steps = (await mustOk((await signedInClient(service)).get("/api/onboarding"))).questionnaire.steps;
  const split = steps.flatMap((s) => s.questions).find((q) => q.id === "split");
  assert.equal(split.kind, "single");
  assert.equal(split.default, "full_body");
  assert.deepEqual(split.options.map((o) => o.value), ["full_body", "upper_lower", "push_pull_legs", "none"]);
});

test("a split's days become workout plans of library exercises, made once and found by search", async () => {
  const ada = await signedInClient(service);
  const answers = { ...only, split: "push_pull_legs" };
  const preview = await mustOk(ada.post("/api/onboarding/preview", { answers }));
  assert.deepEqual(preview.items, [
    { kind: "plan", name: "Push day", detail: "3 exercises" },
    { kind: "plan", name: "Pull day", detail: "3 exercises" },
    { kind: "plan", name: "Leg day", detail: "3 exercises" },
  ]);
  assert.deepEqual(await plans(ada), [], "a preview creates nothing");

  const both = await Promise.all([ada.post("/api/onboarding", { answers }), ada.post("/api/onboarding", { answers })]);
  for (const r of both) assert.equal(r.status, 200, r.text);
  assert.deepEqual(both.flatMap((r) => names(r.json.created)).sort(), names(preview.items).sort());

  const made = await plans(ada);
  assert.deepEqual(made.map((p) => p.name).sort(), ["Leg day", "Pull day", "Push day"]);
  const push = await mustOk(ada.get(`/api/workout-plans/${made.find((p) => p.name === "Push day").id}`));
  assert.equal(push.exercises.length, 3);
  for (const e of push.exercises) {
    assert.equal(e.exercise.accountId ?? null, null, "a library exercise");
    assert.deepEqual(e.sets.map((s) => s.restSeconds), [90, 90, 90]);
  }
  const hits = await mustOk(ada.get("/api/search?q=push"));
  assert.deepEqual(hits.map((h) => `${h.kind}:${h.title}`), ["workout_plan:Push day"]);

  // Another split: a plan of the same name (ignoring case) is left alone.
  await mustOk(ada.patch(`/api/workout-plans/${push.id}`, { name: "LEG DAY" }));
  assert.equal((await ada.delete(`/api/workout-plans/${made.find((p) => p.name === "Leg day").id}`)).status, 204);
  const again = await mustOk(ada.post("/api/onboarding", { answers: { ...only, split: "upper_lower" } }));
  assert.deepEqual(names(again.created), ["plan:Upper body", "plan:Lower body"]);
  const third = await mustOk(ada.post("/api/onboarding", { answers: { ...only, split: "push_pull_legs" } }));
  assert.deepEqual(names(third.created), ["plan:Push day"]);
  assert.deepEqual(names(third.skipped), ["plan:Pull day", "plan:Leg day"]);
});

test("no split, the skip set and a wrong split", async () => {
  const ada = await signedInClient(service);
  const none = await mustOk(ada.post("/api/onboarding/preview", { answers: { ...only, split: "none" } }));
  assert.deepEqual(none.items, []);
  const skipped = await mustOk(ada.post("/api/onboarding", { answers: { ...only, split: "none", lose_weight: false, learn_language: false } }));
  assert.deepEqual(skipped.created, []);
  assert.deepEqual(await plans(ada), []);
  const wrong = await ada.post("/api/onboarding/preview", { answers: { ...only, split: "bro_split" } });
  assert.equal(wrong.status, 422, wrong.text);
  assert.ok(JSON.stringify(wrong.json).includes("answers/split"), wrong.text);
});
