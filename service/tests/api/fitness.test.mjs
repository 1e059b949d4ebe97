import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startService, signedInClient } from "./support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

async function ok(p) {
  const r = await p;
  assert.ok(r.status >= 200 && r.status < 300, `${r.status}: ${r.text}`);
  return r.json;
}
const fieldsOf = (r) => Object.fromEntries((r.json?.errors ?? []).map((e) => [e.field, e.message]));
async function libraryExercise(client, name) {
  const page = await ok(client.get(`/api/exercises?q=${encodeURIComponent(name)}`));
  const found = page.items.find((e) => e.name === name);
  assert.ok(found, name);
  return found;
}
async function allExercises(client) {
  const items = [];
  let cursor = "";
  for (;;) {
    const page = await ok(client.get(`/api/exercises?limit=100${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ""}`));
    items.push(...page.items);
    if (!page.nextCursor) return items;
    cursor = page.nextCursor;
  }
}
const set = (repetitions, weightKg, restSeconds = 60) => ({ repetitions, weightKg, restSeconds });

test("the library: at least 150 exercises, name-based ids of their slugs, no media, unchanged by a restart", async () => {
  const dataDir = mkdtempSync(join(tmpdir(), "qv-fitness-"));
  const first = await startService([], { dataDir });
  const database = first.args[first.args.indexOf("--database") + 1];
  let all;
  try {
    all = await allExercises(await signedInClient(first));
  } finally {
    await first.stop();
  }
  assert.ok(all.length >= 150, `${all.length}`);
  const parts = new Set(all.map((e) => e.category));
  for (const p of ["chest", "back", "shoulders", "upper arms", "lower arms", "upper legs", "lower legs", "waist", "cardio", "neck"]) assert.ok(parts.has(p), p);
  for (const e of all) {
    assert.equal(e.accountId, null);
    assert.equal(e.imageUrl, null);
    assert.equal(e.gifUrl, null);
    assert.equal(e.mediaAttribution, null);
    assert.ok(e.instructions.length >= 3 && e.instructions.length <= 6, e.name);
    assert.ok(["reps", "duration"].includes(e.measure));
    assert.match(e.id, /^[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  }
  assert.equal(new Set(all.map((e) => e.sourceId)).size, all.length);
  // A restart on the same storage keeps every exercise as it was.
  const again = await startService([], { dataDir, database });
  try {
    assert.deepEqual(await allExercises(await signedInClient(again)), all);
  } finally {
    await again.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
});

test("exercise search, filters, ids, options and own exercises stay the account's", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  // Name matches come before muscle matches.
  const q = await ok(ada.get("/api/exercises?q=CALF"));
  assert.ok(q.items.length >= 3);
  assert.ok(q.items[0].name.toLowerCase().includes("calf"));
  const byMuscle = await ok(ada.get("/api/exercises?q=triceps"));
  assert.ok(byMuscle.items.some((e) => e.name === "Barbell bench press"), "secondary muscles are searched");
  const chestBarbell = await ok(ada.get("/api/exercises?category=chest&equipment=barbell&limit=100"));
  assert.ok(chestBarbell.items.length > 2);
  assert.ok(chestBarbell.items.every((e) => e.category === "chest" && e.equipment === "barbell"));
  const noMatch = await ok(ada.get(`/api/exercises?q=${encodeURIComponent("100%_")}`));
  assert.equal(noMatch.items.length, 0);

  const bad = await ada.post("/api/exercises", {
    name: "", measure: "weight", category: "x".repeat(51), secondaryMuscles: Array.from({ length: 11 }, (_, i) => `m${i}`), instructions: ["y".repeat(501)],
  });
  assert.equal(bad.status, 422);
  assert.deepEqual(Object.keys(fieldsOf(bad)).sort(), ["category", "instructions", "measure", "name", "secondaryMuscles"]);
  const badOption = await ada.post("/api/exercises/options", { kind: "colour", name: "" });
  assert.deepEqual(Object.keys(fieldsOf(badOption)).sort(), ["kind", "name"]);

  const opt = await ok(ada.post("/api/exercises/options", { kind: "equipment", name: "Sandbag" }));
  assert.equal(opt.name, "Sandbag");
  await ok(ada.post("/api/exercises/options", { kind: "muscle", name: "Serratus" }));
  const own = await ok(ada.post("/api/exercises", {
    name: "  Sandbag carry ", measure: "duration", equipment: "Sandbag", category: "", secondaryMuscles: ["Grip zone"], instructions: [" Lift it. ", "", "Walk."],
  }));
  assert.equal(own.name, "Sandbag carry");
  assert.equal(own.accountId, ada.account.id);
  assert.equal(own.category, null);
  assert.deepEqual(own.instructions, ["Lift it.", "Walk."]);
  const filters = await ok(ada.get("/api/exercises/filters"));
  assert.ok(filters.equipment.includes("Sandbag") && filters.equipment.includes("barbell"));
  assert.ok(filters.muscles.includes("Serratus") && filters.muscles.includes("Grip zone") && filters.muscles.includes("pectorals"));
  assert.ok(filters.categories.includes("chest"));
  assert.ok((await ok(ada.get("/api/exercises?q=grip%20zone"))).items.some((e) => e.id === own.id));

  // Bob never sees Ada's options or exercises.
  const bobFilters = await ok(bob.get("/api/exercises/filters"));
  assert.ok(!bobFilters.equipment.includes("Sandbag") && !bobFilters.muscles.includes("Serratus") && !bobFilters.muscles.includes("Grip zone"));
  assert.equal((await ok(bob.get("/api/exercises?q=sandbag"))).items.length, 0);
  assert.equal((await ok(bob.get(`/api/exercises?ids=${own.id}`))).items.length, 0);
  assert.equal((await bob.delete(`/api/exercises/${own.id}`)).status, 404);
  assert.equal((await bob.post("/api/workout-plans", { name: "P", exercises: [{ exerciseId: own.id, sets: [set(5)] }] })).status, 404);

  // Ids: de-duplicated, at most 100.
  const all = await allExercises(ada);
  const some = all.slice(0, 3).map((e) => e.id);
  const byIds = await ok(ada.get(`/api/exercises?ids=${[...some, some[0], own.id].join(",")}&limit=4`));
  assert.deepEqual(byIds.items.map((e) => e.id).sort(), [...some, own.id].sort());
  const tooMany = await ada.get(`/api/exercises?ids=${all.slice(0, 101).map((e) => e.id).join(",")}&limit=100`);
  assert.equal(tooMany.status, 422);
  assert.ok(fieldsOf(tooMany).ids);

  // A library exercise cannot be deleted; an own one leaves the library but what uses it keeps it.
  const bench = await libraryExercise(ada, "Barbell bench press");
  assert.equal((await ada.delete(`/api/exercises/${bench.id}`)).status, 403);
  const plan = await ok(ada.post("/api/workout-plans", { name: "Carry day", exercises: [{ exerciseId: own.id, sets: [{ durationSeconds: 60 }] }] }));
  const workout = await ok(ada.post("/api/workouts", { planId: plan.id }));
  await ok(ada.post(`/api/workouts/${workout.id}/sets`, { exerciseId: own.id, setLogId: workout.exercises[0].logs[0].id, durationSeconds: 70 }));
  await ok(ada.post(`/api/workouts/${workout.id}/finish`));
  const goal = await ok(ada.post("/api/goals", { source: "exercise", exerciseId: own.id, measure: "count", targetMin: 1, period: "week", startsOn: "2026-01-05" }));
  assert.equal((await ada.delete(`/api/exercises/${own.id}`)).status, 204);
  assert.equal((await ok(ada.get("/api/exercises?q=sandbag"))).items.length, 0);
  assert.equal((await ada.delete(`/api/exercises/${own.id}`)).status, 404);
  assert.equal((await ok(ada.get(`/api/workout-plans/${plan.id}`))).exercises[0].exercise.name, "Sandbag carry");
  assert.equal((await ok(ada.get(`/api/workouts/${workout.id}`))).exercises[0].exercise.name, "Sandbag carry");
  assert.ok((await ok(ada.get("/api/fitness/stats"))).personalRecords.some((r) => r.exerciseName === "Sandbag carry" && r.bestDurationSeconds === 70));
  assert.equal((await ok(ada.get(`/api/goals/${goal.id}`))).exercise.name, "Sandbag carry");
  assert.equal((await ok(ada.get(`/api/exercises?ids=${own.id}`))).items[0].name, "Sandbag carry");
});

test("plan input: every rule a field error on its slash path; exercises and sets in order; PATCH replaces the list", async () => {
  const ada = await signedInClient(service);
  const squat = await libraryExercise(ada, "Barbell back squat");
  const plank = await libraryExercise(ada, "Plank");
  const cases = [
    [{ name: " ", exercises: [] }, { name: "Give the plan a name", exercises: "Add at least one exercise" }],
    [{ name: "P", notes: "n".repeat(10001), exercises: [{ exerciseId: squat.id, sets: [set(5)] }] }, { notes: true }],
    [{ name: "P", exercises: Array.from({ length: 5 }, () => ({ exerciseId: squat.id, sets: Array.from({ length: 41 }, () => set(5)) })) }, { exercises: "A plan can hold at most 200 sets" }],
    [{ name: "P", exercises: [{ exerciseId: "nope", sets: [] }] }, { "exercises/0/exerciseId": "Pick an exercise", "exercises/0/sets": "Add at least one set" }],
    [{ name: "P", exercises: [{ exerciseId: squat.id, sets: [set(5), { repetitions: 5, durationSeconds: 30 }, {}] }] }, {
      "exercises/0/sets/1/repetitions": "Provide either repetitions or durationSeconds", "exercises/0/sets/2/repetitions": "Provide either repetitions or durationSeconds" }],
    [{ name: "P", exercises: [{ exerciseId: squat.id, sets: [{ repetitions: 0, weightKg: -1, restSeconds: 3601 }, { durationSeconds: 1.5, restSeconds: 2.5 }] }] }, {
      "exercises/0/sets/0/repetitions": true, "exercises/0/sets/0/weightKg": true, "exercises/0/sets/0/restSeconds": true,
      "exercises/0/sets/1/durationSeconds": true, "exercises/0/sets/1/restSeconds": true }],
  ];
  for (const [body, expected] of cases) {
    const r = await ada.post("/api/workout-plans", body);
    assert.equal(r.status, 422, JSON.stringify(body).slice(0, 80));
    const got = fieldsOf(r);
    assert.deepEqual(Object.keys(got).sort(), Object.keys(expected).sort());
    for (const [k, v] of Object.entries(expected)) if (v !== true) assert.equal(got[k], v);
  }
  const plan = await ok(ada.post("/api/workout-plans", {
    name: " Legs ", notes: " heavy ",
    exercises: [{ exerciseId: squat.id, sets: [set(5, 100, 120), set(3, 110, 180), { repetitions: 8, weightKg: 0 }] }, { exerciseId: plank.id, sets: [{ durationSeconds: 60, restSeconds: 30 }] }],
  }));
  assert.equal(plan.name, "Legs");
  assert.equal(plan.notes, "heavy");
  assert.deepEqual(plan.exercises.map((e) => [e.position, e.exercise.name]), [[0, "Barbell back squat"], [1, "Plank"]]);
  assert.deepEqual(plan.exercises[0].sets.map((s) => [s.position, s.repetitions, s.durationSeconds, s.weightKg, s.restSeconds]), [
    [0, 5, null, 100, 120], [1, 3, null, 110, 180], [2, 8, null, null, 0]]);
  assert.equal(plan.exercises[1].sets[0].durationSeconds, 60);
  const found = await ok(ada.get("/api/workout-plans?q=LEG"));
  assert.deepEqual(found.items.map((p) => p.id), [plan.id]);
  const renamed = await ok(ada.patch(`/api/workout-plans/${plan.id}`, { name: "Leg day" }));
  assert.equal(renamed.exercises.length, 2);
  const replaced = await ok(ada.patch(`/api/workout-plans/${plan.id}`, { exercises: [{ exerciseId: plank.id, sets: [{ durationSeconds: 45 }] }] }));
  assert.deepEqual(replaced.exercises.map((e) => e.exercise.name), ["Plank"]);
  assert.equal(replaced.name, "Leg day");
  const badPatch = await ada.patch(`/api/workout-plans/${plan.id}`, { exercises: [{ exerciseId: plank.id, sets: [{}] }] });
  assert.equal(fieldsOf(badPatch)["exercises/0/sets/0/repetitions"], "Provide either repetitions or durationSeconds");
  assert.equal((await ada.post("/api/workout-plans", { name: "P", exercises: [{ exerciseId: "00000000-0000-4000-8000-000000000000", sets: [set(1)] }] })).status, 404);
});

test("a start copies its plan; editing or deleting the plan never rewrites the workout", async () => {
  const ada = await signedInClient(service);
  const squat = await libraryExercise(ada, "Barbell back squat");
  const row = await libraryExercise(ada, "Seated cable row");
  const plan = await ok(ada.post("/api/workout-plans", {
    name: "Full body", exercises: [{ exerciseId: squat.id, sets: [set(5, 100, 90), set(5, 100, 90)] }, { exerciseId: row.id, sets: [set(10, 50, 60)] }],
  }));
  const w = await ok(ada.post("/api/workouts", { planId: plan.id }));
  assert.equal(w.name, "Full body");
  assert.equal(w.planId, plan.id);
  assert.equal(w.finishedAt, null);
  assert.deepEqual(w.exercises.map((e) => [e.position, e.exercise.id, e.logs.map((l) => [l.setNumber, l.targetRepetitions, l.targetWeightKg, l.restSeconds, l.completed])]), [
    [0, squat.id, [[1, 5, 100, 90, false], [2, 5, 100, 90, false]]],
    [1, row.id, [[1, 10, 50, 60, false]]],
  ]);
  assert.equal(w.nextSet.setLogId, w.exercises[0].logs[0].id);
  assert.equal(w.setCount, 3);
  assert.equal(w.completedSetCount, 0);
  await ok(ada.patch(`/api/workout-plans/${plan.id}`, { exercises: [{ exerciseId: row.id, sets: [set(1)] }] }));
  assert.deepEqual((await ok(ada.get(`/api/workouts/${w.id}`))).exercises.map((e) => e.logs.length), [2, 1]);
  assert.equal((await ada.delete(`/api/workout-plans/${plan.id}`)).status, 204);
  assert.equal((await ada.get(`/api/workout-plans/${plan.id}`)).status, 404);
  assert.equal((await ada.patch(`/api/workout-plans/${plan.id}`, { name: "x" })).status, 404);
  assert.equal((await ada.delete(`/api/workout-plans/${plan.id}`)).status, 404);
  assert.equal((await ada.post("/api/workouts", { planId: plan.id })).status, 404);
  assert.equal((await ok(ada.get("/api/workout-plans"))).items.length, 0);
  const kept = await ok(ada.get(`/api/workouts/${w.id}`));
  assert.equal(kept.planId, plan.id);
  assert.equal(kept.planName, "Full body");
  const listed = await ok(ada.get("/api/workouts"));
  assert.equal(listed.items[0].planName, "Full body");
  assert.equal(listed.items[0].plannedSetCount, 3);
  // A quick workout needs a name.
  assert.equal(fieldsOf(await ada.post("/api/workouts", { name: " " })).name, "Give the workout a name");
  const quick = await ok(ada.post("/api/workouts", { name: "Quick workout" }));
  assert.deepEqual([quick.planId, quick.exercises.length, quick.nextSet], [null, 0, null]);
});

test("set logs: extra sets append, a repeated setLogId updates, weight 0 is no weight, removal renumbers, finish keeps its first instant", async () => {
  const ada = await signedInClient(service);
  const squat = await libraryExercise(ada, "Barbell back squat");
  const curl = await libraryExercise(ada, "Dumbbell curl");
  const plan = await ok(ada.post("/api/workout-plans", { name: "S", exercises: [{ exerciseId: squat.id, sets: [set(5, 100, 90), set(5, 100, 90)] }] }));
  let w = await ok(ada.post("/api/workouts", { planId: plan.id }));
  const [first, second] = w.exercises[0].logs;
  const wrong = [
    [{ exerciseId: squat.id, repetitions: 5, durationSeconds: 30 }, 422, { repetitions: "Provide either repetitions or durationSeconds, not both" }],
    [{ exerciseId: squat.id }, 422, { repetitions: "Provide either repetitions or durationSeconds" }],
    [{ exerciseId: squat.id, repetitions: 0, weightKg: 10001 }, 422, { repetitions: true, weightKg: true }],
    [{ exerciseId: curl.id, setLogId: first.id, repetitions: 5 }, 404],
    [{ exerciseId: squat.id, setLogId: "00000000-0000-4000-8000-000000000000", repetitions: 5 }, 404],
  ];
  for (const [body, status, fields] of wrong) {
    const r = await ada.post(`/api/workouts/${w.id}/sets`, body);
    assert.equal(r.status, status, JSON.stringify(body));
    if (fields) assert.deepEqual(Object.keys(fieldsOf(r)).sort(), Object.keys(fields).sort());
  }
  // Skipping the first planned set and adding an extra one never completes the open planned set.
  w = await ok(ada.post(`/api/workouts/${w.id}/sets`, { exerciseId: squat.id, repetitions: 6, weightKg: 0 }));
  assert.deepEqual(w.exercises[0].logs.map((l) => [l.setNumber, l.completed, l.repetitions, l.weightKg, l.targetRepetitions]), [
    [1, false, null, null, 5], [2, false, null, null, 5], [3, true, 6, null, null]]);
  // A planned set done twice (a double tap) is one log.
  for (let i = 0; i < 2; i++) w = await ok(ada.post(`/api/workouts/${w.id}/sets`, { exerciseId: squat.id, setLogId: second.id, repetitions: 5, weightKg: 100 }));
  assert.equal(w.exercises[0].logs.length, 3);
  assert.equal(w.nextSet.setLogId, first.id);
  // Without a weight the target never stands in.
  w = await ok(ada.post(`/api/workouts/${w.id}/sets`, { exerciseId: squat.id, setLogId: first.id, repetitions: 4 }));
  assert.equal(w.exercises[0].logs[0].weightKg, null);
  assert.equal(w.nextSet, null);
  // A missing exercise is added last.
  w = await ok(ada.post(`/api/workouts/${w.id}/sets`, { exerciseId: curl.id, repetitions: 12, weightKg: 12.5 }));
  assert.deepEqual(w.exercises.map((e) => [e.position, e.exercise.name]), [[0, "Barbell back squat"], [1, "Dumbbell curl"]]);
  assert.equal(w.volumeKg, 5 * 100 + 12 * 12.5);
  assert.equal(w.completedSetCount, 4);
  // Correct and remove.
  w = await ok(ada.patch(`/api/workouts/${w.id}/sets/${first.id}`, { repetitions: 5, weightKg: 90 }));
  assert.equal(w.exercises[0].logs[0].weightKg, 90);
  const cleared = await ok(ada.patch(`/api/workouts/${w.id}/sets/${first.id}`, { repetitions: 5, weightKg: 0 }));
  assert.equal(cleared.exercises[0].logs[0].weightKg, null);
  w = await ok(ada.delete(`/api/workouts/${w.id}/sets/${first.id}`));
  assert.deepEqual(w.exercises[0].logs.map((l) => [l.setNumber, l.id === second.id]), [[1, true], [2, false]]);
  // Details and finishing.
  const badTimes = await ada.patch(`/api/workouts/${w.id}`, { name: "", notes: "x".repeat(10001) });
  assert.deepEqual(Object.keys(fieldsOf(badTimes)).sort(), ["name", "notes"]);
  const early = await ada.patch(`/api/workouts/${w.id}`, { finishedAt: "2000-01-01T00:00:00.000Z" });
  assert.equal(fieldsOf(early).finishedAt, "Must be on or after the start");
  const done = await ok(ada.post(`/api/workouts/${w.id}/finish`));
  assert.ok(done.finishedAt);
  await new Promise((r) => setTimeout(r, 5));
  assert.equal((await ok(ada.post(`/api/workouts/${w.id}/finish`))).finishedAt, done.finishedAt);
  assert.equal((await ok(ada.patch(`/api/workouts/${w.id}`, { name: "Evening squats", notes: "good" }))).name, "Evening squats");
  const summary = (await ok(ada.get("/api/workouts?inProgress=false"))).items[0];
  assert.deepEqual([summary.id, summary.setCount, summary.plannedSetCount, summary.volumeKg], [w.id, 3, 1, 650]);
  assert.equal((await ok(ada.get("/api/workouts?inProgress=true"))).items.length, 0);
  assert.equal((await ada.delete(`/api/workouts/${w.id}`)).status, 204);
  assert.equal((await ada.get(`/api/workouts/${w.id}`)).status, 404);
});

test("list, statistics, records and goals count finished workouts on Berlin days across the daylight-saving change", async () => {
  const ada = await signedInClient(service);
  const dead = await libraryExercise(ada, "Barbell deadlift");
  const plan = await ok(ada.post("/api/workout-plans", { name: "Pull", exercises: [{ exerciseId: dead.id, sets: [set(5, 140), set(3, 150)] }] }));
  const goalCount = await ok(ada.post("/api/goals", { source: "workout", planId: plan.id, measure: "count", targetMin: 2, period: "week", startsOn: "2026-03-23" }));
  assert.equal(goalCount.plan.name, "Pull");
  const goalDuration = await ok(ada.post("/api/goals", { source: "workout", measure: "duration", targetMin: 3600, period: "week", startsOn: "2026-03-23" }));
  const heavy = await ok(ada.post("/api/goals", { source: "exercise", exerciseId: dead.id, measure: "count", rowMinWeightKg: 145, rowMinReps: 3, targetMin: 1, period: "day", startsOn: "2026-03-23" }));
  const heaviest = await ok(ada.post("/api/goals", { source: "exercise", exerciseId: dead.id, measure: "max", targetMin: 150, startsOn: "2026-03-23" }));
  // Berlin moves to summer time on 2026-03-29: 23:30Z on the 28th is 00:30 on the 29th; 22:30Z on the 29th is 00:30 on the 30th.
  const starts = ["2026-03-28T23:30:00.000Z", "2026-03-29T22:30:00.000Z", "2026-03-22T22:30:00.000Z"];
  const ids = [];
  for (const startedAt of starts) {
    const w = await ok(ada.post("/api/workouts", { planId: plan.id }));
    await ok(ada.post(`/api/workouts/${w.id}/sets`, { exerciseId: dead.id, setLogId: w.exercises[0].logs[0].id, repetitions: 5, weightKg: 140 }));
    await ok(ada.post(`/api/workouts/${w.id}/sets`, { exerciseId: dead.id, setLogId: w.exercises[0].logs[1].id, repetitions: 3, weightKg: 150 }));
    const finishedAt = new Date(Date.parse(startedAt) + 45 * 60000).toISOString();
    await ok(ada.patch(`/api/workouts/${w.id}`, { startedAt, finishedAt }));
    ids.push(w.id);
  }
  const open = await ok(ada.post("/api/workouts", { planId: plan.id }));
  // The week of 2026-03-23 (Monday) in Berlin: midnight is 23:00Z before the change and 22:00Z after.
  const week = await ok(ada.get(`/api/workouts?order=asc&from=${encodeURIComponent("2026-03-22T23:00:00.000Z")}&to=${encodeURIComponent("2026-03-29T22:00:00.000Z")}`));
  assert.deepEqual(week.items.map((w) => w.id), [ids[0]]);
  const asc = await ok(ada.get("/api/workouts?order=asc&limit=2"));
  assert.deepEqual(asc.items.map((w) => w.id), [ids[2], ids[0]]);
  const rest = await ok(ada.get(`/api/workouts?order=asc&limit=2&cursor=${encodeURIComponent(asc.nextCursor)}`));
  assert.deepEqual(rest.items.map((w) => w.id), [ids[1], open.id]);
  assert.equal(rest.nextCursor, null);

  const weeks = await ok(ada.get(`/api/goals/${goalCount.id}/series?from=2026-03-23&to=2026-04-05`));
  assert.deepEqual(weeks.buckets.map((b) => [b.start, b.value]), [["2026-03-23", 1], ["2026-03-30", 1]]);
  const mins = await ok(ada.get(`/api/goals/${goalDuration.id}/series?from=2026-03-23&to=2026-03-29`));
  assert.deepEqual(mins.buckets.map((b) => b.value), [2700]);
  // Sets are counted on the day they were done (today here), the heaviest by weight.
  const t = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Berlin" }).format(new Date());
  const sets = await ok(ada.get(`/api/goals/${heavy.id}/series?from=${t}&to=${t}`));
  assert.deepEqual(sets.buckets.map((b) => b.value), [3]);
  assert.equal((await ok(ada.get(`/api/goals/${heaviest.id}`))).status.value, 150);

  const stats = await ok(ada.get("/api/fitness/stats"));
  // The workouts started in March: outside the last 30 days; the open one never counts.
  assert.deepEqual([stats.workoutsLast7Days, stats.workoutsLast30Days, stats.activeDaysLast30, stats.totalVolumeKgLast30Days], [0, 0, 0, 0]);
  assert.deepEqual(stats.personalRecords, [{
    exerciseId: dead.id, exerciseName: "Barbell deadlift", bestWeightKg: 150, bestReps: 5, bestDurationSeconds: null,
    bestEstimatedOneRepMaxKg: 150 * (1 + 3 / 30),
  }]);
  // A workout finished today counts, on today's Berlin day.
  const now = await ok(ada.post("/api/workouts", { planId: plan.id }));
  await ok(ada.post(`/api/workouts/${now.id}/sets`, { exerciseId: dead.id, setLogId: now.exercises[0].logs[0].id, repetitions: 5, weightKg: 160 }));
  const finished = await ok(ada.post(`/api/workouts/${now.id}/finish`));
  // "Last time": the same set of the latest earlier finished workout.
  assert.deepEqual(finished.exercises[0].logs[1].previous, { repetitions: 3, durationSeconds: null, weightKg: 150 });
  const after = await ok(ada.get("/api/fitness/stats"));
  assert.deepEqual([after.workoutsLast7Days, after.workoutsLast30Days, after.activeDaysLast30, after.totalVolumeKgLast30Days], [1, 1, 1, 800]);
  assert.equal(after.personalRecords[0].bestWeightKg, 160);
});

test("another account's ids answer not_found on every operation", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const squat = await libraryExercise(ada, "Barbell back squat");
  const own = await ok(ada.post("/api/exercises", { name: "Ada's move" }));
  const plan = await ok(ada.post("/api/workout-plans", { name: "Mine", exercises: [{ exerciseId: squat.id, sets: [set(5)] }] }));
  const w = await ok(ada.post("/api/workouts", { planId: plan.id }));
  const log = w.exercises[0].logs[0].id;
  const bobs = await ok(bob.post("/api/workouts", { name: "Bob's" }));
  const calls = [
    bob.get(`/api/workout-plans/${plan.id}`), bob.patch(`/api/workout-plans/${plan.id}`, { name: "x" }), bob.delete(`/api/workout-plans/${plan.id}`),
    bob.post("/api/workouts", { planId: plan.id }), bob.get(`/api/workouts/${w.id}`), bob.patch(`/api/workouts/${w.id}`, { name: "x" }),
    bob.post(`/api/workouts/${w.id}/finish`), bob.delete(`/api/workouts/${w.id}`),
    bob.post(`/api/workouts/${w.id}/sets`, { exerciseId: squat.id, repetitions: 1 }),
    bob.patch(`/api/workouts/${w.id}/sets/${log}`, { repetitions: 1 }), bob.delete(`/api/workouts/${w.id}/sets/${log}`),
    bob.post(`/api/workouts/${bobs.id}/sets`, { exerciseId: squat.id, setLogId: log, repetitions: 1 }),
    bob.patch(`/api/workouts/${bobs.id}/sets/${log}`, { repetitions: 1 }), bob.delete(`/api/workouts/${bobs.id}/sets/${log}`),
    bob.post(`/api/workouts/${bobs.id}/sets`, { exerciseId: own.id, repetitions: 1 }),
    bob.delete(`/api/exercises/${own.id}`),
    bob.post("/api/goals", { source: "workout", planId: plan.id, measure: "count", targetMin: 1, period: "week", startsOn: "2026-01-05" }),
    bob.post("/api/goals", { source: "exercise", exerciseId: own.id, measure: "count", targetMin: 1, period: "week", startsOn: "2026-01-05" }),
    bob.get(`/api/goals/subjects?planId=${plan.id}`),
  ];
  for (const [i, r] of (await Promise.all(calls)).entries()) assert.equal(r.status, 404, `call ${i}: ${r.status} ${r.text}`);
  assert.equal((await ok(bob.get("/api/workouts"))).items.length, 1);
  assert.equal((await ok(bob.get("/api/workout-plans"))).items.length, 0);
  // Nothing of Ada's changed.
  const still = await ok(ada.get(`/api/workouts/${w.id}`));
  assert.deepEqual([still.name, still.finishedAt, still.exercises[0].logs.length, still.completedSetCount], ["Mine", null, 1, 0]);
});

test("the library's ids are name-based UUIDs of their slugs", async () => {
  // Version 5 over a fixed namespace: the same on every install.
  const ada = await signedInClient(service);
  const a = await libraryExercise(ada, "Plank");
  assert.equal(a.sourceId, "plank");
  const ns = Buffer.from("6b3e1f529a0c4d7e8f215d60c4931ab7", "hex");
  const h = createHash("sha1").update(Buffer.concat([ns, Buffer.from("plank")])).digest();
  h[6] = (h[6] & 0x0f) | 0x50;
  h[8] = (h[8] & 0x3f) | 0x80;
  const hex = h.subarray(0, 16).toString("hex");
  assert.equal(a.id, `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`);
});
