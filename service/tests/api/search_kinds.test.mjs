import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient } from "./support.mjs";
import { mustOk } from "./notes_support.mjs";

const created = (promise) => mustOk(promise, 201);

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

const search = (client, q) => client.get(`/api/search?q=${encodeURIComponent(q)}`);
const found = async (client, q) => (await mustOk(search(client, q))).map((h) => `${h.kind}:${h.id}`);
const today = () => new Date().toISOString().slice(0, 10);

async function unitId(client) {
  const units = await mustOk(client.get("/api/units?limit=100"));
  return units.items.find((u) => u.kind !== "likert").id;
}

// Each kind: how to make one named `name`, rename it, and delete it.
const kinds = [
  {
    kind: "metric",
    make: async (c, name) => created(c.post("/api/metrics", { name, unitId: await unitId(c), description: "Morning check" })),
    rename: (c, id, name) => mustOk(c.patch(`/api/metrics/${id}`, { name })),
    remove: (c, id) => c.delete(`/api/metrics/${id}`),
  },
  {
    kind: "goal",
    make: async (c, name) => {
      const metric = await created(c.post("/api/metrics", { name: "Plain counter", unitId: await unitId(c) }));
      return created(c.post("/api/goals", { name, source: "metric", metricId: metric.id, measure: "sum", targetMin: 1, startsOn: today() }));
    },
    rename: (c, id, name) => mustOk(c.patch(`/api/goals/${id}`, { name })),
    remove: (c, id) => c.delete(`/api/goals/${id}`),
  },
  {
    kind: "schedule",
    make: (c, name) => created(c.post("/api/schedules", { kind: "task", name, freq: "week", interval: 1, byWeekday: [1], byMonthday: [], timeOfDay: null, endsOn: null, startsOn: today() })),
    rename: (c, id, name) => mustOk(c.patch(`/api/schedules/${id}`, { name })),
    remove: (c, id) => c.delete(`/api/schedules/${id}`),
  },
  {
    kind: "workout_plan",
    make: async (c, name) => {
      const exercise = (await mustOk(c.get("/api/exercises?limit=1"))).items[0];
      return created(c.post("/api/workout-plans", { name, notes: "Three rounds", exercises: [{ exerciseId: exercise.id, sets: [{ repetitions: 10, restSeconds: 60 }] }] }));
    },
    rename: (c, id, name) => mustOk(c.patch(`/api/workout-plans/${id}`, { name })),
    remove: (c, id) => c.delete(`/api/workout-plans/${id}`),
  },
];

for (const k of kinds) {
  test(`${k.kind}s are hits of their own kind: found by a word prefix, renamed, deleted, per account`, async () => {
    const ada = await signedInClient(service);
    const bob = await signedInClient(service);
    const made = await k.make(ada, "Harmonica practice");
    const theirs = await k.make(bob, "Harmonica for Bob");

    const hits = (await mustOk(search(ada, "harm"))).filter((h) => h.kind === k.kind);
    assert.deepEqual(hits.map((h) => h.id), [made.id]);
    assert.equal(hits[0].title, "Harmonica practice");
    assert.deepEqual(await found(ada, "PRACT"), [`${k.kind}:${made.id}`]);

    await k.rename(ada, made.id, "Ukulele drills");
    assert.deepEqual(await found(ada, "ukulele"), [`${k.kind}:${made.id}`]);
    assert.deepEqual(await found(ada, "harmonica"), []);

    assert.ok((await k.remove(ada, made.id)).status < 300);
    assert.deepEqual(await found(ada, "ukulele"), []);
    assert.deepEqual(await found(bob, "harm"), [`${k.kind}:${theirs.id}`]);
    assert.equal((await k.remove(ada, theirs.id)).status, 404);
    assert.deepEqual(await found(bob, "harm"), [`${k.kind}:${theirs.id}`]);
  });
}

test("a metric's subtitle is its description, and deleting it takes its goals out of the index", async () => {
  const ada = await signedInClient(service);
  const metric = await created(ada.post("/api/metrics", { name: "Resting pulse", unitId: await unitId(ada), description: "Before coffee" }));
  const goal = await created(ada.post("/api/goals", { name: "Calm pulse", source: "metric", metricId: metric.id, measure: "sum", targetMin: 1, startsOn: today() }));
  const hits = await mustOk(search(ada, "pulse"));
  assert.deepEqual(hits.map((h) => `${h.kind}:${h.id}`).sort(), [`goal:${goal.id}`, `metric:${metric.id}`].sort());
  assert.equal(hits.find((h) => h.kind === "metric").subtitle, "Before coffee");
  assert.deepEqual(await found(ada, "coffee"), [`metric:${metric.id}`]);

  assert.equal((await ada.delete(`/api/metrics/${metric.id}`)).status, 204);
  assert.deepEqual(await found(ada, "pulse"), []);
});
