import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient } from "./support.mjs";
import { mustOk } from "./notes_support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

const base = { kind: "workout", freq: "week", interval: 1, byWeekday: [2, 4], byMonthday: [], timeOfDay: null, endsOn: null, startsOn: "2026-01-05" };
const newPlan = async (c, name) => {
  const exercise = (await mustOk(c.get("/api/exercises?limit=1"))).items[0];
  return mustOk(c.post("/api/workout-plans", { name, exercises: [{ exerciseId: exercise.id, sets: [{ repetitions: 8 }] }] }), 201);
};

test("a workout schedule points at one of the account's live plans, or at none", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const legs = await newPlan(ada, "Leg day");

  const s = await mustOk(ada.post("/api/schedules", { ...base, name: "", planId: legs.id }), 201);
  assert.equal(s.name, "Work out");
  assert.equal(s.planId, legs.id);
  assert.deepEqual(s.subject, { id: legs.id, name: "Leg day" });
  const jan = await mustOk(ada.get("/api/schedules/occurrences?from=2026-01-05&to=2026-01-11"));
  assert.deepEqual(jan.map((o) => [o.date, o.kind, o.planId]), [["2026-01-06", "workout", legs.id], ["2026-01-08", "workout", legs.id]]);

  const any = await mustOk(ada.post("/api/schedules", { ...base, name: "Any workout", planId: null }), 201);
  assert.equal(any.planId, null);

  // Another account's plan, an unknown one and a deleted one are not found.
  const theirs = await newPlan(bob, "Bob's plan");
  const gone = await newPlan(ada, "Old plan");
  assert.equal((await ada.delete(`/api/workout-plans/${gone.id}`)).status, 204);
  for (const planId of [theirs.id, gone.id, "00000000-0000-4000-8000-000000000000"]) {
    const r = await ada.post("/api/schedules", { ...base, name: "x", planId });
    assert.equal(r.status, 404, `${planId}: ${r.text}`);
    const p = await ada.patch(`/api/schedules/${s.id}`, { planId });
    assert.equal(p.status, 404, `${planId}: ${p.text}`);
  }
  assert.equal((await mustOk(ada.get(`/api/schedules/${s.id}`))).planId, legs.id);

  // Another kind's subject is cleared.
  const t = await mustOk(ada.post("/api/schedules", { ...base, kind: "task", name: "Stretch", planId: legs.id }), 201);
  assert.equal(t.planId, null);
});
