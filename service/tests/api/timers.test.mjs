import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { startService, signedInClient } from "./support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

async function ok(p) {
  const r = await p;
  assert.ok(r.status >= 200 && r.status < 300, `${r.status}: ${r.text}`);
  return r.json;
}
function fieldsOf(r) {
  return Object.fromEntries((r.json?.errors ?? []).map((e) => [e.field, e.message]));
}
async function unitByCode(client, code) {
  const page = await ok(client.get(`/api/units?q=${encodeURIComponent(code)}`));
  return page.items.find((u) => u.code === code);
}
async function durationMetric(client, name, code = "min", extra = {}) {
  const unit = await unitByCode(client, code);
  return ok(client.post("/api/metrics", { name, unitId: unit.id, allowMultiplePerDay: true, ...extra }));
}

test("presets: create, list oldest first in pages, get, PUT replaces, delete", async () => {
  const ada = await signedInClient(service);
  assert.deepEqual(await ok(ada.get("/api/timers")), { items: [], nextCursor: null });
  const focus = await ok(ada.post("/api/timers", {
    name: "  Deep work ", kind: "pomodoro", focusSeconds: 3000, shortBreakSeconds: 600, longBreakSeconds: null,
    rounds: 3, countdownSeconds: 99,
  }));
  assert.equal(focus.name, "Deep work");
  assert.deepEqual(
    [focus.focusSeconds, focus.shortBreakSeconds, focus.longBreakSeconds, focus.rounds, focus.countdownSeconds],
    [3000, 600, null, 3, null],
  );
  const tea = await ok(ada.post("/api/timers", { name: "Tea", kind: "countdown", countdownSeconds: 179.6, rounds: 4 }));
  assert.equal(tea.countdownSeconds, 180);
  assert.equal(tea.rounds, null);
  assert.deepEqual(await ok(ada.get(`/api/timers/${tea.id}`)), tea);

  // PUT replaces the record: what is not sent becomes null.
  const replaced = await ok(ada.put(`/api/timers/${focus.id}`, { name: "Deep work", kind: "pomodoro", rounds: 2 }));
  assert.deepEqual([replaced.focusSeconds, replaced.shortBreakSeconds, replaced.rounds], [null, null, 2]);
  const asWatch = await ok(ada.put(`/api/timers/${focus.id}`, { name: "Run", kind: "stopwatch", rounds: 2, focusSeconds: 60 }));
  assert.deepEqual([asWatch.kind, asWatch.rounds, asWatch.focusSeconds], ["stopwatch", null, null]);

  for (let i = 0; i < 50; i++) await ok(ada.post("/api/timers", { name: `T${i}`, kind: "stopwatch" }));
  const first = await ok(ada.get("/api/timers"));
  assert.equal(first.items.length, 50);
  assert.deepEqual(first.items.slice(0, 2).map((p) => p.id), [focus.id, tea.id]);
  const second = await ok(ada.get(`/api/timers?cursor=${encodeURIComponent(first.nextCursor)}`));
  assert.deepEqual(second.items.map((p) => p.name), ["T48", "T49"]);
  assert.equal(second.nextCursor, null);

  assert.equal((await ada.delete(`/api/timers/${tea.id}`)).status, 204);
  assert.equal((await ada.get(`/api/timers/${tea.id}`)).status, 404);
  assert.equal((await ada.delete(`/api/timers/${tea.id}`)).status, 404);
});

test("presets: every field error carries the form's message", async () => {
  const ada = await signedInClient(service);
  const cases = [
    [{ name: " ", kind: "stopwatch" }, { name: "Give the timer a name." }],
    [{ name: "é".repeat(101), kind: "stopwatch" }, { name: "Keep the name to 100 characters." }],
    [{ name: "x", kind: "egg" }, { kind: "Choose stopwatch, countdown or pomodoro." }],
    [{ name: "x", kind: "countdown" }, { countdownSeconds: "Set a length." }],
    [{ name: "x", kind: "countdown", countdownSeconds: 0 }, { countdownSeconds: "Set a length." }],
    [{ name: "x", kind: "countdown", countdownSeconds: 0.4 }, { countdownSeconds: "At least a second." }],
    [{ name: "x", kind: "countdown", countdownSeconds: 604801 }, { countdownSeconds: "At most 7 days." }],
    [{ name: "x", kind: "pomodoro", focusSeconds: -1, shortBreakSeconds: 0, longBreakSeconds: 700000 },
      { focusSeconds: "Enter the focus length.", shortBreakSeconds: "Enter the break length.", longBreakSeconds: "At most 7 days." }],
    [{ name: "x", kind: "pomodoro", rounds: 1.5 }, { rounds: "Enter a whole number of sessions." }],
    [{ name: "x", kind: "pomodoro", rounds: 0 }, { rounds: "Enter a whole number of sessions." }],
    [{ name: "x", kind: "pomodoro", rounds: 101 }, { rounds: "At most 100 sessions." }],
  ];
  for (const [body, errors] of cases) {
    const r = await ada.post("/api/timers", body);
    assert.equal(r.status, 422, JSON.stringify(body));
    assert.deepEqual(fieldsOf(r), errors, JSON.stringify(body));
  }
  assert.equal((await ok(ada.get("/api/timers"))).items.length, 0);
  // Members of other kinds are not checked: they are stored null.
  const watch = await ok(ada.post("/api/timers", { name: "x", kind: "stopwatch", rounds: 500, countdownSeconds: -3 }));
  assert.equal(watch.countdownSeconds, null);
});

test("presets: a metric link resolves on read, clears with the metric, and stays in the account", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const reading = await durationMetric(ada, "Reading");
  const weight = await ok(ada.post("/api/metrics", { name: "Weight", unitId: (await unitByCode(ada, "kg")).id }));
  const linked = await ok(ada.post("/api/timers", { name: "Read", kind: "stopwatch", metricId: reading.id }));
  assert.deepEqual(
    [linked.metricId, linked.metricName, linked.metricFactor, linked.metricOffset, linked.projectId],
    [reading.id, "Reading", 60, 0, null],
  );
  await ok(ada.patch(`/api/metrics/${reading.id}`, { name: "Books" }));
  assert.equal((await ok(ada.get(`/api/timers/${linked.id}`))).metricName, "Books");

  const notDuration = await ada.post("/api/timers", { name: "W", kind: "stopwatch", metricId: weight.id });
  assert.equal(notDuration.status, 422);
  assert.ok(fieldsOf(notDuration).metricId);
  const both = await ada.post("/api/timers", { name: "W", kind: "stopwatch", metricId: reading.id, projectId: randomUUID() });
  assert.equal(both.status, 422);
  assert.ok(fieldsOf(both).projectId);

  // Another account's ids answer not found, in the path and in the body.
  assert.equal((await bob.get(`/api/timers/${linked.id}`)).status, 404);
  assert.equal((await bob.put(`/api/timers/${linked.id}`, { name: "Mine", kind: "stopwatch" })).status, 404);
  assert.equal((await bob.delete(`/api/timers/${linked.id}`)).status, 404);
  assert.equal((await bob.post("/api/timers", { name: "x", kind: "stopwatch", metricId: reading.id })).status, 404);
  assert.equal((await ada.post("/api/timers", { name: "x", kind: "stopwatch", projectId: randomUUID() })).status, 404);
  assert.equal((await ok(ada.get(`/api/timers/${linked.id}`))).name, "Read");

  assert.equal((await ada.delete(`/api/metrics/${reading.id}`)).status, 204);
  const unlinked = await ok(ada.get(`/api/timers/${linked.id}`));
  assert.deepEqual([unlinked.metricId, unlinked.metricName, unlinked.metricFactor], [null, null, null]);
});

test("metric entries: one requestId makes one entry, updated by later saves, per account", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const reading = await durationMetric(ada, "Reading");
  const requestId = randomUUID();
  const first = await ada.post(`/api/metrics/${reading.id}/logs`, { value: 25, requestId });
  assert.equal(first.status, 201);
  const again = await ada.post(`/api/metrics/${reading.id}/logs`, { value: 25, requestId });
  assert.equal(again.status, 200);
  assert.equal(again.json.id, first.json.id);
  const changed = await ok(ada.post(`/api/metrics/${reading.id}/logs`, { value: 30, requestId, note: "more" }));
  assert.equal(changed.id, first.json.id);
  let list = await ok(ada.get(`/api/metrics/${reading.id}/logs`));
  assert.equal(list.items.length, 1);
  assert.equal(list.items[0].note, "more");
  assert.equal(Number(list.items[0].value?.value ?? list.items[0].value), 30);

  // Saves racing under one id make one entry.
  const racing = randomUUID();
  const answers = await Promise.all(
    Array.from({ length: 8 }, () => ada.post(`/api/metrics/${reading.id}/logs`, { value: 5, requestId: racing })),
  );
  assert.deepEqual(answers.map((a) => a.status).sort(), [200, 200, 200, 200, 200, 200, 200, 201]);
  assert.equal(new Set(answers.map((a) => a.json.id)).size, 1);
  list = await ok(ada.get(`/api/metrics/${reading.id}/logs`));
  assert.equal(list.items.length, 2);

  // Another account's same id makes its own entry; no id always makes a new one.
  const bobs = await durationMetric(bob, "Reading");
  const theirs = await bob.post(`/api/metrics/${bobs.id}/logs`, { value: 1, requestId });
  assert.equal(theirs.status, 201);
  assert.notEqual(theirs.json.id, first.json.id);
  await ok(ada.post(`/api/metrics/${reading.id}/logs`, { value: 1 }));
  await ok(ada.post(`/api/metrics/${reading.id}/logs`, { value: 1 }));
  assert.equal((await ok(ada.get(`/api/metrics/${reading.id}/logs`))).items.length, 4);
  assert.equal((await ok(ada.get(`/api/metrics/${reading.id}/logs/${first.json.id}`))).note, "more");

  const bad = await ada.post(`/api/metrics/${reading.id}/logs`, { value: 1, requestId: "nope" });
  assert.equal(bad.status, 422);
  assert.ok(fieldsOf(bad).requestId);
});
