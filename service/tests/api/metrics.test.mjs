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
async function unitByCode(client, code) {
  const page = await ok(client.get(`/api/units?q=${encodeURIComponent(code)}`));
  return page.items.find((u) => u.code === code);
}
function fieldsOf(r) {
  return Object.fromEntries((r.json?.errors ?? []).map((e) => [e.field, e.message]));
}

test("units: built-in and own, searchable; a custom unit carries its factor", async () => {
  const ada = await signedInClient(service);
  const all = await ok(ada.get("/api/units?limit=100"));
  const codes = all.items.map((u) => u.code);
  for (const c of ["s", "min", "h", "g", "kg", "lb", "m", "km", "mi", "ml", "l", "kcal", "kJ", "%"]) assert.ok(codes.includes(c), c);
  assert.equal(all.items.find((u) => u.code === "%").factor, 0.01);
  const bad = await ada.post("/api/units", { code: "", name: "", symbol: "x".repeat(11), kind: "likert", factor: 0 });
  assert.equal(bad.status, 422);
  assert.deepEqual(Object.keys(fieldsOf(bad)).sort(), ["code", "factor", "kind", "name", "symbol"]);
  const mins = await ok(ada.post("/api/units", { code: "my-min", name: "My minutes", symbol: "min", kind: "duration", factor: 60 }));
  assert.equal(mins.factor, 60);
  assert.equal(mins.offset, 0);
  const found = await ok(ada.get("/api/units?q=my%20min"));
  assert.deepEqual(found.items.map((u) => u.id), [mins.id]);
  const bob = await signedInClient(service);
  assert.equal((await ok(bob.get("/api/units?q=my-min"))).items.length, 0);
  // Another account's unit is not found.
  const refused = await bob.post("/api/metrics", { name: "Reading", unitId: mins.id });
  assert.equal(refused.status, 404);
});

test("metrics: checks by kind, defaults, entries, days, order and deletion", async () => {
  const ada = await signedInClient(service);
  const kg = await unitByCode(ada, "kg");
  const agree = await unitByCode(ada, "agreement");
  const yes = await unitByCode(ada, "yes-no");
  const pct = await unitByCode(ada, "%");
  const noUnit = await ada.post("/api/metrics", { name: " " });
  assert.equal(noUnit.status, 422);
  assert.deepEqual(fieldsOf(noUnit), { name: "Give the metric a name", unitId: "Choose a unit" });
  const likertNoStatement = await ada.post("/api/metrics", { name: "Mood", unitId: agree.id });
  assert.equal(fieldsOf(likertNoStatement).statement, "Enter the statement people agree or disagree with");
  const statementOnWeight = await ada.post("/api/metrics", { name: "W", unitId: kg.id, statement: "No" });
  assert.ok(fieldsOf(statementOnWeight).statement);
  const badAgg = await ada.post("/api/metrics", { name: "Habit", unitId: yes.id, dailyAgg: "sum" });
  assert.ok(fieldsOf(badAgg).dailyAgg);

  const weight = await ok(ada.post("/api/metrics", { name: "Weight", unitId: kg.id }));
  assert.equal(weight.dailyAgg, "last");
  assert.equal(weight.allowMultiplePerDay, false);
  assert.equal(weight.goal, null);
  const habit = await ok(ada.post("/api/metrics", { name: "Habit", unitId: yes.id }));
  assert.equal(habit.dailyAgg, "any");
  const mood = await ok(ada.post("/api/metrics", { name: "Mood", unitId: agree.id, statement: "I slept well" }));
  const share = await ok(ada.post("/api/metrics", { name: "Share", unitId: pct.id }));
  // New metrics go last.
  const list = await ok(ada.get("/api/metrics"));
  assert.deepEqual(list.items.map((m) => m.name), ["Weight", "Habit", "Mood", "Share"]);

  // Values by kind.
  const cases = [
    [weight, -1, "At least 0"],
    [weight, "x", "Enter a number"],
    [habit, 1, "Must be true or false"],
    [mood, 5, "At most 4"],
    [mood, 2.5, "Pick an answer"],
    [share, 101, "At most 100"],
  ];
  for (const [m, value, message] of cases) {
    const r = await ada.post(`/api/metrics/${m.id}/logs`, { value });
    assert.equal(r.status, 422, `${m.name} ${value}`);
    assert.equal(fieldsOf(r).value, message, `${m.name} ${value}`);
  }
  const logged = await ok(ada.post(`/api/metrics/${habit.id}/logs`, { value: true }));
  assert.equal(logged.value, true);

  // One entry a day: a second on the same local day is a conflict on occurredAt.
  await ok(ada.post(`/api/metrics/${weight.id}/logs`, { value: 70, occurredAt: "2026-03-01T08:00:00.000Z" }));
  const second = await ada.post(`/api/metrics/${weight.id}/logs`, { value: 71, occurredAt: "2026-03-01T20:00:00.000Z" });
  assert.equal(second.status, 409);
  assert.equal(second.json.errors[0].field, "occurredAt");
  // 23:30 UTC is already the next day in Berlin.
  await ok(ada.post(`/api/metrics/${weight.id}/logs`, { value: 72, occurredAt: "2026-03-01T23:30:00.000Z" }));
  await ok(ada.post(`/api/metrics/${weight.id}/logs`, { value: 69, occurredAt: "2026-02-27T10:00:00.000Z" }));

  const newest = await ok(ada.get(`/api/metrics/${weight.id}/logs?limit=2`));
  assert.deepEqual(newest.items.map((e) => e.value), [72, 70]);
  const rest = await ok(ada.get(`/api/metrics/${weight.id}/logs?limit=2&cursor=${encodeURIComponent(newest.nextCursor)}`));
  assert.deepEqual(rest.items.map((e) => e.value), [69]);
  assert.equal(rest.nextCursor, null);
  const oldest = await ok(ada.get(`/api/metrics/${weight.id}/logs?order=asc`));
  assert.deepEqual(oldest.items.map((e) => e.value), [69, 70, 72]);

  const days = await ok(ada.get(`/api/metrics/${weight.id}/days?from=2026-02-01&to=2026-03-31`));
  assert.deepEqual(days.days, [
    { day: "2026-02-27", value: 69 },
    { day: "2026-03-01", value: 70 },
    { day: "2026-03-02", value: 72 },
  ]);
  const wide = await ada.get(`/api/metrics/${weight.id}/days?from=2010-01-01&to=2026-03-31`);
  assert.equal(wide.status, 422);
  assert.ok(fieldsOf(wide).from);
  const series = await ok(ada.get("/api/metric-logs?from=2026-03-01&to=2026-03-02"));
  assert.deepEqual(series.series.find((s) => s.metricId === weight.id).days.map((d) => d.value), [70, 72]);

  // A unit of another kind is refused while the metric has entries.
  const km = await unitByCode(ada, "km");
  const lb = await unitByCode(ada, "lb");
  assert.ok(fieldsOf(await ada.patch(`/api/metrics/${weight.id}`, { unitId: km.id })).unitId);
  assert.equal((await ok(ada.patch(`/api/metrics/${weight.id}`, { unitId: lb.id }))).unit.code, "lb");

  // Another account sees none of it.
  const bob = await signedInClient(service);
  assert.equal((await bob.get(`/api/metrics/${weight.id}`)).status, 404);
  assert.equal((await bob.get(`/api/metrics/${weight.id}/logs`)).status, 404);
  assert.equal((await bob.post(`/api/metrics/${weight.id}/logs`, { value: 1 })).status, 404);
  assert.equal((await bob.delete(`/api/metrics/${weight.id}`)).status, 404);
  assert.equal((await bob.get(`/api/metrics/${weight.id}/logs/${logged.id}`)).status, 404);

  // Deleting removes the entries with it.
  assert.equal((await ada.delete(`/api/metrics/${weight.id}`)).status, 204);
  assert.equal((await ada.get(`/api/metrics/${weight.id}/logs`)).status, 404);
});

test("days follow the local date across daylight-saving changes", async () => {
  const ada = await signedInClient(service); // Europe/Berlin
  const min = await unitByCode(ada, "min");
  const reading = await ok(ada.post("/api/metrics", { name: "Reading", unitId: min.id }));
  assert.equal(reading.allowMultiplePerDay, true);
  assert.equal(reading.dailyAgg, "sum");
  // 2026-03-29 has 23 hours in Berlin (00:00 local = 23:00Z the day before);
  // 2026-10-25 has 25 (00:00 local = 22:00Z before, 23:00Z after).
  const at = [
    ["2026-03-28T22:59:00.000Z", 1], // 23:59 on the 28th
    ["2026-03-28T23:00:00.000Z", 2], // 00:00 on the 29th
    ["2026-03-29T21:59:00.000Z", 4], // 23:59 on the 29th (summer time)
    ["2026-03-29T22:00:00.000Z", 8], // 00:00 on the 30th
    ["2026-10-24T22:00:00.000Z", 16], // 00:00 on the 25th
    ["2026-10-25T22:59:00.000Z", 32], // 23:59 on the 25th (winter time)
    ["2026-10-25T23:00:00.000Z", 64], // 00:00 on the 26th
  ];
  for (const [occurredAt, value] of at) await ok(ada.post(`/api/metrics/${reading.id}/logs`, { value, occurredAt }));
  const days = await ok(ada.get(`/api/metrics/${reading.id}/days?from=2026-03-28&to=2026-10-26`));
  assert.deepEqual(days.days, [
    { day: "2026-03-28", value: 1 },
    { day: "2026-03-29", value: 6 },
    { day: "2026-03-30", value: 8 },
    { day: "2026-10-25", value: 48 },
    { day: "2026-10-26", value: 64 },
  ]);
  // Entries by instants: the history's midnights.
  const entries = await ok(ada.get(`/api/metrics/${reading.id}/logs?from=2026-03-28T23:00:00.000Z&to=2026-03-29T22:00:00.000Z`));
  assert.deepEqual(entries.items.map((e) => e.value), [4, 2]);
  // A zone change re-buckets old entries.
  await ok(ada.patch("/api/account", { timezone: "UTC" }));
  const utc = await ok(ada.get(`/api/metrics/${reading.id}/days?from=2026-03-28&to=2026-03-30`));
  assert.deepEqual(utc.days, [
    { day: "2026-03-28", value: 3 },
    { day: "2026-03-29", value: 12 },
  ]);
});

test("a move counts the unarchived list, archived metrics between keep their places", async () => {
  const ada = await signedInClient(service);
  const kg = await unitByCode(ada, "kg");
  const made = [];
  for (const name of ["A", "B", "C", "D"]) made.push(await ok(ada.post("/api/metrics", { name, unitId: kg.id })));
  await ok(ada.patch(`/api/metrics/${made[1].id}`, { archived: true }));
  // Visible: A C D; drag D to index 1 → A D C.
  await ok(ada.post(`/api/metrics/${made[3].id}/move`, { index: 1 }));
  const visible = await ok(ada.get("/api/metrics"));
  assert.deepEqual(visible.items.map((m) => m.name), ["A", "D", "C"]);
  const archived = await ok(ada.get("/api/metrics?archivedOnly=true"));
  assert.deepEqual(archived.items.map((m) => m.name), ["B"]);
  assert.equal((await ada.post(`/api/metrics/${made[1].id}/move`, { index: 0 })).status, 409);
});
