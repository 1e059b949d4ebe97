import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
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
async function unit(client, code) {
  return (await ok(client.get(`/api/units?q=${encodeURIComponent(code)}&limit=100`))).items.find((u) => u.code === code);
}
function today(zone = "Europe/Berlin") {
  return new Intl.DateTimeFormat("en-CA", { timeZone: zone }).format(new Date());
}
function addDays(day, n) {
  const d = new Date(`${day}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + n);
  return d.toISOString().slice(0, 10);
}
// Noon in Berlin on that day, as an instant (never near a day boundary).
const noon = (day) => `${day}T10:00:00.000Z`;

test("the form's checks are field errors; other sources are not available yet", async () => {
  const ada = await signedInClient(service);
  const kg = await unit(ada, "kg");
  const weight = await ok(ada.post("/api/metrics", { name: "Weight", unitId: kg.id }));
  const cases = [
    [{ source: "nutrition", measure: "sum", targetMin: 3, period: "week", startsOn: today() }, { source: "Not available yet" }],
    [{ source: "metric", measure: "sum", targetMin: 1, startsOn: today() }, { metricId: "Choose a metric" }],
    [{ source: "metric", metricId: weight.id, measure: "duration", targetMin: 1, startsOn: today() }, { measure: "Choose how to measure it" }],
    [{ source: "metric", metricId: weight.id, measure: "last", startsOn: today() }, { targetMin: "Enter a number" }],
    [{ source: "metric", metricId: weight.id, measure: "last", targetMin: 5, targetMax: 4, startsOn: today() }, { targetMax: "The top of the range must be at least the bottom" }],
    [{ source: "metric", metricId: weight.id, measure: "sum", targetMin: 5, period: "week", periodEvery: 367, startsOn: today() }, { periodEvery: "At most 366" }],
    [{ source: "metric", metricId: weight.id, measure: "sum", targetMin: 5, period: "week", periodEvery: 0, startsOn: today() }, { periodEvery: "At least 1" }],
    [{ source: "metric", metricId: weight.id, measure: "sum", targetMin: 5, periodEvery: 2, startsOn: today() }, { periodEvery: "1 without a period" }],
    [{ source: "metric", metricId: weight.id, measure: "sum", targetMin: 5 }, { startsOn: "Choose a start date" }],
    [{ source: "metric", metricId: weight.id, measure: "sum", targetMin: 5, startsOn: "2026-02-02", endsOn: "2026-02-01" }, { endsOn: "Must be on or after the start" }],
    [{ source: "metric", metricId: weight.id, measure: "sum", targetMin: 5, startsOn: today(), name: "x".repeat(201) }, { name: "At most 200 characters" }],
  ];
  for (const [body, errors] of cases) {
    const r = await ada.post("/api/goals", body);
    assert.equal(r.status, 422, JSON.stringify(body));
    assert.deepEqual(fieldsOf(r), errors, JSON.stringify(body));
  }
  // A project (not in this service yet) and another account's metric are not found.
  const bob = await signedInClient(service);
  const projectId = "6f1c1a52-2f6a-4c5e-9a3e-111111111111";
  assert.equal((await ada.post("/api/goals", { source: "metric", metricId: weight.id, projectId, measure: "sum", targetMin: 1, startsOn: today() })).status, 404);
  assert.equal((await bob.post("/api/goals", { source: "metric", metricId: weight.id, measure: "sum", targetMin: 1, startsOn: today() })).status, 404);
  assert.equal((await bob.get(`/api/goals?metricId=${weight.id}`)).status, 404);
  assert.equal((await bob.get(`/api/goals/subjects?metricId=${weight.id}`)).status, 404);
});

test("default names follow the shared table of cases", async () => {
  const ada = await signedInClient(service);
  const vectors = JSON.parse(readFileSync(new URL("../vectors/goal_names.json", import.meta.url), "utf8"));
  for (const v of vectors.filter((x) => x.goal.source === "metric")) {
    const u = v.goal.metric.unit;
    // Built-in units without a symbol are picked by kind.
    const chosen = u.symbol
      ? await ok(ada.post("/api/units", { code: "u", name: "Unit", symbol: u.symbol, kind: u.kind, factor: u.factor }))
      : (await ok(ada.get(`/api/units?kind=${u.kind}`))).items.find((x) => x.accountId === null);
    const metric = await ok(ada.post("/api/metrics", { name: v.goal.metric.name, unitId: chosen.id, ...(u.kind === "likert" ? { statement: "I agree" } : {}) }));
    const goal = await ok(ada.post("/api/goals", {
      source: "metric", metricId: metric.id, measure: v.goal.measure,
      targetMin: v.goal.targetMin ?? undefined, targetMax: v.goal.targetMax ?? undefined,
      period: v.goal.period ?? null, periodEvery: v.goal.periodEvery ?? 1, startsOn: today(), name: "  ",
    }));
    assert.equal(goal.name, v.name);
  }
});

test("status and series follow every entry, a corrected old one too", async () => {
  const ada = await signedInClient(service);
  const min = await unit(ada, "min");
  const reading = await ok(ada.post("/api/metrics", { name: "Reading", unitId: min.id }));
  const t = today();
  const daily = await ok(ada.post("/api/goals", {
    source: "metric", metricId: reading.id, measure: "sum", targetMin: 30, period: "day", startsOn: addDays(t, -3),
  }));
  assert.equal(daily.name, "Reading: at least 30 min per day");
  assert.equal(daily.status.state, "active");
  assert.equal(daily.status.value, null);
  assert.equal(daily.status.streak, 0);
  // The metric names its first unarchived goal.
  assert.equal((await ok(ada.get(`/api/metrics/${reading.id}`))).goal.id, daily.id);

  const old = await ok(ada.post(`/api/metrics/${reading.id}/logs`, { value: 20, occurredAt: noon(addDays(t, -2)) }));
  await ok(ada.post(`/api/metrics/${reading.id}/logs`, { value: 15, occurredAt: noon(addDays(t, -1)) }));
  await ok(ada.post(`/api/metrics/${reading.id}/logs`, { value: 15, occurredAt: noon(addDays(t, -1)) }));
  let g = await ok(ada.get(`/api/goals/${daily.id}`));
  assert.equal(g.status.streak, 1); // yesterday's 30; today not yet
  assert.equal(g.status.hits, 1);
  assert.equal(g.status.buckets, 3); // three finished days, today not hit
  assert.equal(g.status.met, false);
  assert.equal(g.status.periodStart, t);
  assert.equal(g.status.periodEnd, addDays(t, 1));

  // Correcting the old entry rewrites the status and the series.
  await ok(ada.patch(`/api/metrics/${reading.id}/logs/${old.id}`, { value: 45 }));
  g = await ok(ada.get(`/api/goals/${daily.id}`));
  assert.equal(g.status.streak, 2);
  assert.equal(g.status.hits, 2);
  const series = await ok(ada.get(`/api/goals/${daily.id}/series?from=${addDays(t, -4)}&to=${t}`));
  // A total of nothing is no value (a count would be 0); days before the start have none.
  assert.deepEqual(series.buckets.map((b) => [b.start, b.value, b.hit]), [
    [addDays(t, -4), null, false],
    [addDays(t, -3), null, false],
    [addDays(t, -2), 45, true],
    [addDays(t, -1), 30, true],
    [t, null, false],
  ]);
  const dflt = await ok(ada.get(`/api/goals/${daily.id}/series`));
  assert.equal(dflt.buckets.length, 12);
  assert.equal(dflt.buckets.at(-1).start, t);
  const tooMany = await ada.get(`/api/goals/${daily.id}/series?from=2020-01-01&to=${t}`);
  assert.equal(tooMany.status, 422);
  assert.ok(fieldsOf(tooMany).from);

  // A whole-window goal that ended: met or missed.
  const window = await ok(ada.post("/api/goals", {
    source: "metric", metricId: reading.id, measure: "sum", targetMin: 60, startsOn: addDays(t, -3), endsOn: addDays(t, -1),
  }));
  assert.equal(window.name, "Reading: at least 1 h in total");
  assert.equal(window.status.state, "met");
  assert.equal(window.status.value, 75);
  const upcoming = await ok(ada.post("/api/goals", {
    source: "metric", metricId: reading.id, measure: "count", targetMin: 1, period: "week", startsOn: addDays(t, 10),
  }));
  assert.equal(upcoming.status.state, "upcoming");
  assert.equal(upcoming.name, "Reading: 1 entry per week");
});

test("goals: list filters, move past an archived goal, archive and delete", async () => {
  const ada = await signedInClient(service);
  const kg = await unit(ada, "kg");
  const m = await ok(ada.post("/api/metrics", { name: "Weight", unitId: kg.id }));
  const other = await ok(ada.post("/api/metrics", { name: "Other", unitId: kg.id }));
  const make = (name, metricId = m.id) => ok(ada.post("/api/goals", { name, source: "metric", metricId, measure: "last", targetMin: 60, startsOn: today() }));
  const a = await make("A");
  const b = await make("B");
  const c = await make("C", other.id);
  const d = await make("D");
  await ok(ada.patch(`/api/goals/${b.id}`, { archived: true }));
  await ok(ada.post(`/api/goals/${d.id}/move`, { index: 1 }));
  const list = await ok(ada.get("/api/goals"));
  assert.deepEqual(list.items.map((g) => g.name), ["A", "D", "C"]);
  const byMetric = await ok(ada.get(`/api/goals?metricId=${m.id}&limit=1`));
  assert.deepEqual(byMetric.items.map((g) => g.name), ["A"]);
  assert.ok(byMetric.nextCursor);
  const more = await ok(ada.get(`/api/goals?metricId=${m.id}&limit=1&cursor=${encodeURIComponent(byMetric.nextCursor)}`));
  assert.deepEqual(more.items.map((g) => g.name), ["D"]);
  const archived = await ok(ada.get("/api/goals?archivedOnly=true"));
  assert.deepEqual(archived.items.map((g) => g.name), ["B"]);
  const subjects = await ok(ada.get(`/api/goals/subjects?metricId=${m.id}`));
  assert.equal(subjects.metric.unit.code, "kg");
  // Editing keeps the other fields; a blank name takes the default.
  const renamed = await ok(ada.patch(`/api/goals/${a.id}`, { name: "", targetMax: 70 }));
  assert.equal(renamed.name, "Weight: between 60–70 kg");
  assert.equal(renamed.targetMin, 60);
  // Another account's goal is not found.
  const bob = await signedInClient(service);
  for (const r of [bob.get(`/api/goals/${a.id}`), bob.patch(`/api/goals/${a.id}`, { name: "x" }), bob.delete(`/api/goals/${a.id}`), bob.post(`/api/goals/${a.id}/move`, { index: 0 }), bob.get(`/api/goals/${a.id}/series`)]) {
    assert.equal((await r).status, 404);
  }
  assert.equal((await ada.delete(`/api/goals/${a.id}`)).status, 204);
  assert.equal((await ada.get(`/api/goals/${a.id}`)).status, 404);
  void c;
});

test("flashcard review goals count reviews and their time, all cards or one tag's", async () => {
  const ada = await signedInClient(service);
  const { randomUUID } = await import("node:crypto");
  const tagged = await ok(ada.post("/api/cards", { type: "true_false", front: "Hola", boolAnswer: true, tags: ["spanish"] }));
  const plain = await ok(ada.post("/api/cards", { type: "true_false", front: "Sky", boolAnswer: true }));
  for (const [c, durationMs] of [[tagged, 1200], [plain, 3000]]) {
    await ok(ada.post(`/api/cards/${c.id}/reviews`, { mode: "scheduled", rating: 3, durationMs, attemptId: randomUUID(), response: { kind: "bool", value: true } }));
  }
  const tag = tagged.tags[0];
  const all = await ok(ada.post("/api/goals", { source: "review", measure: "count", targetMin: 2, period: "day", startsOn: today() }));
  assert.equal(all.name, "Flashcard reviews: 2 cards per day");
  assert.equal(all.status.value, 2);
  assert.equal(all.status.met, true);
  const time = await ok(ada.post("/api/goals", { source: "review", measure: "duration", targetMin: 60, period: "day", startsOn: today() }));
  assert.equal(time.name, "Flashcard reviews: at least 1 min per day");
  assert.equal(time.status.value, 4.2);
  const spanish = await ok(ada.post("/api/goals", { source: "review", tagId: tag.id, measure: "count", targetMin: 2, period: "day", startsOn: today() }));
  assert.equal(spanish.name, "Flashcards tagged “spanish”: 2 cards per day");
  assert.equal(spanish.status.value, 1);
  assert.deepEqual(spanish.tag, { id: tag.id, name: "spanish" });
  assert.equal(fieldsOf(await ada.post("/api/goals", { source: "review", measure: "sum", targetMin: 1, startsOn: today() })).measure, "Choose how to measure it");
  // The flashcards page's study goal: the untagged review goal.
  const study = await ok(ada.get("/api/goals?source=review&untagged=true&limit=1"));
  assert.equal(study.items[0].id, all.id);
  const byTag = await ok(ada.get(`/api/goals?tagId=${tag.id}`));
  assert.deepEqual(byTag.items.map((g) => g.id), [spanish.id]);
  assert.equal((await ok(ada.get(`/api/goals/subjects?tagId=${tag.id}`))).tag.name, "spanish");
  // Another account's tag is not found.
  const bob = await signedInClient(service);
  assert.equal((await bob.post("/api/goals", { source: "review", tagId: tag.id, measure: "count", targetMin: 1, startsOn: today() })).status, 404);
  assert.equal((await bob.get(`/api/goals?tagId=${tag.id}`)).status, 404);
});
