import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient, Client, outboxFiles, linkFromOutbox, tokenOf, uniqueEmail } from "./support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

async function ok(res, status = 200) {
  const r = await res;
  assert.equal(r.status, status, r.text);
  return r.json;
}

const base = { kind: "task", freq: "week", interval: 1, byWeekday: [1], byMonthday: [], timeOfDay: null, endsOn: null };
const plan = (c, body) => ok(c.post("/api/schedules", { ...base, ...body }), 201);
const occ = (c, from, to, extra = "") => ok(c.get(`/api/schedules/occurrences?from=${from}&to=${to}${extra}`));
const put = (c, path, body) => c.request("PUT", path, { body });

test("create, read, update, list and delete a schedule, with the form's field errors", async () => {
  const ada = await signedInClient(service);
  const s = await plan(ada, { name: "  Piano  ", freq: "week", interval: 2, byWeekday: [3, 1, 1], timeOfDay: "09:00:30", startsOn: "2026-01-05" });
  assert.equal(s.name, "Piano");
  assert.deepEqual(s.byWeekday, [1, 3]);
  assert.equal(s.timeOfDay, "09:00");
  assert.equal(s.weekStartDay, 1);
  assert.equal(s.awaitingResolution, false);
  assert.equal((await ok(ada.get(`/api/schedules/${s.id}`))).name, "Piano");

  const once = await plan(ada, { name: "Stamps", freq: "once", interval: 7, endsOn: "2027-01-01", startsOn: "2026-02-01" });
  assert.equal(once.interval, 1);
  assert.equal(once.endsOn, null);
  assert.deepEqual(once.byWeekday, []);

  const cases = [
    [{ name: "   " }, "name", "Give the task a name"],
    [{ name: "x".repeat(201) }, "name", "At most 200 characters"],
    [{ kind: "dance" }, "kind", "Choose what you plan to do"],
    [{ kind: "project" }, "projectId", "Choose a project"],
    [{ kind: "review" }, "kind", "Not available yet"],
    [{ kind: "metric" }, "metricId", "Choose a metric"],
    [{ freq: "year" }, "freq", "Choose how it repeats"],
    [{ interval: 0 }, "interval", "At least 1"],
    [{ interval: 1001 }, "interval", "At most 1000"],
    [{ byWeekday: [] }, "byWeekday", "Pick at least one weekday"],
    [{ byWeekday: [8] }, "byWeekday", "Weekdays are 1 to 7"],
    [{ freq: "month", byMonthday: [] }, "byMonthday", "Pick at least one day"],
    [{ freq: "month", byMonthday: [0] }, "byMonthday", "Days are 1 to 31, or -1 for the last day"],
    [{ timeOfDay: "9:00" }, "timeOfDay", "Use HH:MM"],
    [{ startsOn: undefined }, "startsOn", "Choose a start date"],
    [{ endsOn: "2025-12-31" }, "endsOn", "Must be on or after the start"],
  ];
  for (const [change, field, message] of cases) {
    const r = await ada.post("/api/schedules", { ...base, name: "T", startsOn: "2026-01-05", ...change });
    assert.equal(r.status, 422, JSON.stringify(change));
    assert.ok(r.json.errors.some((e) => e.field === field && e.message === message), `${field}: ${JSON.stringify(r.json.errors)}`);
  }

  // A blank name takes the kind's default; a note folder is the note kind's subject.
  const folder = await ok(ada.post("/api/note-folders", { name: "Journal" }));
  const note = await plan(ada, { kind: "note", name: "", noteFolderId: folder.id, startsOn: "2026-01-05" });
  assert.equal(note.name, "Write a note");
  assert.deepEqual(note.subject, { id: folder.id, name: "Journal" });

  // Update keeps what is not sent; archiving alone; delete.
  const renamed = await ok(ada.patch(`/api/schedules/${s.id}`, { name: "Piano practice", timeOfDay: null }));
  assert.equal(renamed.name, "Piano practice");
  assert.equal(renamed.timeOfDay, null);
  assert.deepEqual(renamed.byWeekday, [1, 3]);
  const archived = await ok(ada.patch(`/api/schedules/${s.id}`, { archived: true }));
  assert.ok(archived.archivedAt);
  assert.equal((await occ(ada, "2026-01-05", "2026-01-11")).filter((o) => o.scheduleId === s.id).length, 0);
  const active = await ok(ada.get("/api/schedules"));
  assert.ok(!active.items.some((x) => x.id === s.id));
  const past = await ok(ada.get("/api/schedules?status=past"));
  assert.ok(past.items.some((x) => x.id === s.id));
  assert.equal((await ada.delete(`/api/schedules/${note.id}`)).status, 204);
  assert.equal((await ada.get(`/api/schedules/${note.id}`)).status, 404);
  assert.equal((await ada.delete(`/api/schedules/${note.id}`)).status, 404);
});

test("a metric plan names its metric; another account's metric answers not_found", async () => {
  const ada = await signedInClient(service);
  const units = await ok(ada.get("/api/units?limit=100"));
  const kg = units.items.find((u) => u.code === "kg");
  const made = await ada.post("/api/metrics", { name: "Weight", unitId: kg.id });
  assert.ok([200, 201].includes(made.status), made.text);
  const weight = made.json;
  const s = await plan(ada, { kind: "metric", name: "", metricId: weight.id, startsOn: "2026-01-05", noteFolderId: null });
  assert.equal(s.name, `Log ${weight.name}`);
  assert.deepEqual(s.subject, { id: weight.id, name: weight.name });
  const [o] = await occ(ada, "2026-01-05", "2026-01-05");
  assert.equal(o.metricId, weight.id);
  assert.equal(o.subject.name, weight.name);
  const bob = await signedInClient(service);
  assert.equal((await bob.post("/api/schedules", { ...base, kind: "metric", name: "x", metricId: weight.id, startsOn: "2026-01-05" })).status, 404);

  // The metric names its first unarchived schedule; archiving or deleting it clears that.
  const read = async () => (await ok(ada.get(`/api/metrics/${weight.id}`))).schedule;
  assert.deepEqual(await read(), { id: s.id });
  const listed = (await ok(ada.get("/api/metrics"))).items.find((m) => m.id === weight.id);
  assert.deepEqual(listed.schedule, { id: s.id });
  const later = await plan(ada, { kind: "metric", name: "Again", metricId: weight.id, startsOn: "2026-01-06" });
  await ok(ada.patch(`/api/schedules/${s.id}`, { archived: true }));
  assert.deepEqual(await read(), { id: later.id });
  assert.equal((await ada.delete(`/api/schedules/${later.id}`)).status, 204);
  assert.equal(await read(), null);
});

test("the list pages by name, filters with q literally and tells active from past", async () => {
  const ada = await signedInClient(service);
  const names = ["b 100%", "a_1", "A1", "c", "d"];
  for (const name of names) await plan(ada, { name, startsOn: "2030-01-07" });
  await plan(ada, { name: "old", freq: "day", startsOn: "2020-01-01", endsOn: "2020-02-01" });
  await plan(ada, { name: "old task", freq: "once", startsOn: "2020-01-01" });
  await plan(ada, { kind: "note", name: "old note", freq: "once", startsOn: "2020-01-01" });
  const first = await ok(ada.get("/api/schedules?limit=2"));
  assert.deepEqual(first.items.map((s) => s.name), ["A1", "a_1"]);
  const second = await ok(ada.get(`/api/schedules?limit=2&cursor=${encodeURIComponent(first.nextCursor)}`));
  assert.deepEqual(second.items.map((s) => s.name), ["b 100%", "c"]);
  assert.equal((await ada.get(`/api/schedules?limit=2&status=past&cursor=${encodeURIComponent(first.nextCursor)}`)).status, 422);
  assert.deepEqual((await ok(ada.get("/api/schedules?q=_"))).items.map((s) => s.name), ["a_1"]);
  assert.deepEqual((await ok(ada.get("/api/schedules?q=%25"))).items.map((s) => s.name), ["b 100%"]);
  assert.deepEqual((await ok(ada.get("/api/schedules?q=A1"))).items.map((s) => s.name), ["A1"]);
  // An unresolved one-off task stays active (awaiting resolution); the one-off note has expired.
  const all = await ok(ada.get("/api/schedules"));
  const task = all.items.find((s) => s.name === "old task");
  assert.equal(task.awaitingResolution, true);
  const pastNames = (await ok(ada.get("/api/schedules?status=past"))).items.map((s) => s.name);
  assert.deepEqual(pastNames, ["old", "old note"]);
});

test("other accounts' ids answer not_found everywhere", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const s = await plan(ada, { name: "Mine", startsOn: "2026-01-05" });
  const folder = await ok(ada.post("/api/note-folders", { name: "Ada-s" }));
  for (const [method, path, body] of [
    ["GET", `/api/schedules/${s.id}`],
    ["PATCH", `/api/schedules/${s.id}`, { name: "x" }],
    ["DELETE", `/api/schedules/${s.id}`],
    ["POST", `/api/schedules/${s.id}/completions`, { onDate: "2026-01-05" }],
    ["DELETE", `/api/schedules/${s.id}/completions/2026-01-05`],
    ["POST", `/api/schedules/${s.id}/skips`, { onDate: "2026-01-05" }],
    ["PUT", `/api/schedules/${s.id}/moves/2026-01-05`, { date: "2026-01-06", timeOfDay: null }],
    ["POST", `/api/schedules/${s.id}/split`, { ...base, name: "x", startsOn: "2026-02-02", fromDate: "2026-02-02" }],
    ["POST", "/api/schedules", { ...base, kind: "note", name: "x", startsOn: "2026-01-05", noteFolderId: folder.id }],
  ]) {
    const r = await bob.request(method, path, { body });
    assert.equal(r.status, 404, `${method} ${path}: ${r.text}`);
  }
  assert.deepEqual(await occ(bob, "2026-01-01", "2026-01-31"), []);
});

test("occurrences: range limits, done, skip and move by original day", async () => {
  const ada = await signedInClient(service);
  const s = await plan(ada, { name: "Piano", interval: 2, byWeekday: [1], timeOfDay: "09:00", startsOn: "2026-01-05" });
  assert.equal((await ada.get("/api/schedules/occurrences?from=2026-01-10&to=2026-01-01")).status, 422);
  const long = await ada.get("/api/schedules/occurrences?from=2026-01-01&to=2026-04-03");
  assert.equal(long.status, 422);
  assert.equal(long.json.errors[0].field, "to");
  assert.equal((await ada.get("/api/schedules/occurrences?from=2026-01-01&to=2026-04-02")).status, 200);

  const jan = await occ(ada, "2026-01-01", "2026-01-31");
  assert.deepEqual(jan.map((o) => o.date), ["2026-01-05", "2026-01-19"]);
  assert.deepEqual(Object.keys(jan[0]).sort(), ["date", "done", "kind", "mealId", "metricId", "moved", "name", "noteFolderId", "originalDate", "planId", "projectId", "recipeId", "scheduleId", "skipped", "tagId", "timeOfDay"].sort());

  // A day the rule does not give.
  const notDay = await ada.post(`/api/schedules/${s.id}/completions`, { onDate: "2026-01-12" });
  assert.equal(notDay.status, 422);
  assert.equal(notDay.json.errors[0].field, "onDate");
  assert.equal((await ada.delete(`/api/schedules/${s.id}/completions/2026-01-12`)).status, 404);
  assert.equal((await ada.delete(`/api/schedules/${s.id}/skips/not-a-day`)).status, 404);

  // Done twice changes nothing; deleting nothing is fine; skip a done one conflicts; done clears a skip.
  assert.equal((await ada.post(`/api/schedules/${s.id}/completions`, { onDate: "2026-01-05" })).status, 204);
  assert.equal((await ada.post(`/api/schedules/${s.id}/completions`, { onDate: "2026-01-05" })).status, 204);
  const clash = await ada.post(`/api/schedules/${s.id}/skips`, { onDate: "2026-01-05" });
  assert.equal(clash.status, 409);
  assert.equal(clash.json.code, "conflict");
  assert.equal((await ada.post(`/api/schedules/${s.id}/skips`, { onDate: "2026-01-19" })).status, 204);
  assert.equal((await ada.post(`/api/schedules/${s.id}/completions`, { onDate: "2026-01-19" })).status, 204);
  let after = await occ(ada, "2026-01-01", "2026-01-31");
  assert.deepEqual(after.map((o) => [o.done, o.skipped]), [[true, false], [true, false]]);
  assert.equal((await ada.delete(`/api/schedules/${s.id}/completions/2026-01-19`)).status, 204);
  assert.equal((await ada.delete(`/api/schedules/${s.id}/completions/2026-01-19`)).status, 204);
  assert.equal((await ada.delete(`/api/schedules/${s.id}/skips/2026-01-19`)).status, 204);

  // Move one: date and time change, keyed by the original day.
  const moved = await put(ada, `/api/schedules/${s.id}/moves/2026-01-19`, { date: "2026-01-20", timeOfDay: "18:30" });
  assert.equal(moved.status, 200, moved.text);
  assert.deepEqual([moved.json.date, moved.json.originalDate, moved.json.timeOfDay, moved.json.moved], ["2026-01-20", "2026-01-19", "18:30", true]);
  assert.equal((await put(ada, `/api/schedules/${s.id}/moves/2026-01-19`, { date: "nope" })).status, 422);
  after = await occ(ada, "2026-01-01", "2026-01-31");
  assert.deepEqual(after.map((o) => [o.date, o.originalDate, o.timeOfDay]), [["2026-01-05", "2026-01-05", "09:00"], ["2026-01-20", "2026-01-19", "18:30"]]);
  assert.equal((await ada.delete(`/api/schedules/${s.id}/moves/2026-01-19`)).status, 204);
  assert.equal((await occ(ada, "2026-01-19", "2026-01-19"))[0].moved, false);
});

test("a move across a chunk edge shows once: moved out leaves, moved in joins", async () => {
  const ada = await signedInClient(service);
  const s = await plan(ada, { name: "Edge", byWeekday: [1], startsOn: "2026-01-05" });
  // 2026-04-06 is a Monday: the first chunk is 2026-01-05 … 2026-04-06; move it into the next chunk.
  await ok(put(ada, `/api/schedules/${s.id}/moves/2026-04-06`, { date: "2026-04-08", timeOfDay: null }));
  // And one from the second chunk back into the first.
  await ok(put(ada, `/api/schedules/${s.id}/moves/2026-04-13`, { date: "2026-03-01", timeOfDay: "07:00" }));
  const one = await occ(ada, "2026-01-05", "2026-04-06");
  const two = await occ(ada, "2026-04-07", "2026-07-07");
  const keys = [...one, ...two].map((o) => o.originalDate);
  assert.equal(new Set(keys).size, keys.length);
  assert.ok(!one.some((o) => o.originalDate === "2026-04-06"));
  assert.ok(two.some((o) => o.originalDate === "2026-04-06" && o.date === "2026-04-08"));
  assert.ok(one.some((o) => o.originalDate === "2026-04-13" && o.date === "2026-03-01"));
  assert.ok(!two.some((o) => o.originalDate === "2026-04-13"));
  // Changing the rule so it no longer has the day hides the move; changing back shows it again.
  await ok(ada.patch(`/api/schedules/${s.id}`, { byWeekday: [2] }));
  assert.ok(!(await occ(ada, "2026-02-01", "2026-03-31")).some((o) => o.date === "2026-03-01"));
  await ok(ada.patch(`/api/schedules/${s.id}`, { byWeekday: [1] }));
  assert.ok((await occ(ada, "2026-02-01", "2026-03-31")).some((o) => o.date === "2026-03-01"));
});

test("a split keeps the history and hands over later exceptions that fit the new rule", async () => {
  const ada = await signedInClient(service);
  const s = await plan(ada, { name: "Piano", interval: 2, byWeekday: [1], timeOfDay: "09:00", startsOn: "2026-01-05" });
  await ok(ada.post(`/api/schedules/${s.id}/completions`, { onDate: "2026-01-05" }), 204).catch(() => {});
  await ada.post(`/api/schedules/${s.id}/completions`, { onDate: "2026-01-05" });
  await ada.post(`/api/schedules/${s.id}/skips`, { onDate: "2026-03-02" });
  await ada.post(`/api/schedules/${s.id}/skips`, { onDate: "2026-03-16" });
  // From March 1 on: every Monday at 10 (March 2 and 16 stay Mondays; the skips move over).
  const split = await ada.post(`/api/schedules/${s.id}/split`, { ...base, name: "Piano", interval: 1, byWeekday: [1], timeOfDay: "10:00", startsOn: "2026-03-01", fromDate: "2026-03-01" });
  assert.equal(split.status, 201, split.text);
  assert.notEqual(split.json.id, s.id);
  assert.equal(split.json.startsOn, "2026-03-01");
  const old = await ok(ada.get(`/api/schedules/${s.id}`));
  assert.equal(old.endsOn, "2026-02-28");
  const jan = await occ(ada, "2026-01-01", "2026-03-31");
  assert.deepEqual(jan.filter((o) => o.scheduleId === s.id).map((o) => [o.date, o.done]), [["2026-01-05", true], ["2026-01-19", false], ["2026-02-02", false], ["2026-02-16", false]]);
  const later = jan.filter((o) => o.scheduleId === split.json.id);
  assert.deepEqual(later.map((o) => [o.date, o.timeOfDay, o.skipped]), [["2026-03-02", "10:00", true], ["2026-03-09", "10:00", false], ["2026-03-16", "10:00", true], ["2026-03-23", "10:00", false], ["2026-03-30", "10:00", false]]);
  // On or before the first occurrence it changes in place; after the end it is refused.
  const inPlace = await ok(ada.post(`/api/schedules/${split.json.id}/split`, { ...base, name: "Keys", byWeekday: [1], startsOn: "2026-03-01", fromDate: "2026-03-01" }));
  assert.equal(inPlace.id, split.json.id);
  assert.equal(inPlace.name, "Keys");
  const refused = await ada.post(`/api/schedules/${s.id}/split`, { ...base, name: "x", startsOn: "2026-04-01", fromDate: "2026-04-01" });
  assert.equal(refused.status, 422);
  assert.equal(refused.json.errors[0].field, "fromDate");
});

test("a schedule keeps its week start when the account's changes, and its split keeps it too", async () => {
  const ada = await signedInClient(service);
  // Starts on a Sunday; weeks from Monday put the first Monday in week 1 (not every other).
  const s = await plan(ada, { name: "Waist", interval: 2, byWeekday: [1], startsOn: "2026-01-04" });
  const before = (await occ(ada, "2026-01-01", "2026-01-31")).map((o) => o.date);
  assert.deepEqual(before, ["2026-01-12", "2026-01-26"]);
  await ok(ada.patch("/api/account", { weekStartDay: 7 }));
  assert.deepEqual((await occ(ada, "2026-01-01", "2026-01-31")).map((o) => o.date), before);
  await ok(ada.patch(`/api/schedules/${s.id}`, { name: "Waist 2" }));
  assert.deepEqual((await occ(ada, "2026-01-01", "2026-01-31")).map((o) => o.date), before);
  const split = await ok(ada.post(`/api/schedules/${s.id}/split`, { ...base, name: "W", interval: 2, byWeekday: [1], startsOn: "2026-02-01", fromDate: "2026-02-01" }), 201);
  assert.equal(split.weekStartDay, 1);
  // A new schedule takes the account's current week start.
  const fresh = await plan(ada, { name: "Sunday weeks", interval: 2, byWeekday: [1], startsOn: "2026-01-04" });
  assert.equal(fresh.weekStartDay, 7);
  assert.deepEqual((await occ(ada, "2026-01-01", "2026-01-31")).filter((o) => o.scheduleId === fresh.id).map((o) => o.date), ["2026-01-05", "2026-01-19"]);
});

test("daylight-saving days keep their plans on their wall-clock day", async () => {
  const ada = await signedInClient(service);
  await ok(ada.patch("/api/account", { timezone: "America/New_York" }));
  await plan(ada, { name: "Sunday 9", byWeekday: [7], timeOfDay: "09:00", startsOn: "2026-03-01" });
  await plan(ada, { name: "Gap", freq: "day", timeOfDay: "02:30", startsOn: "2026-03-07" });
  const days = await occ(ada, "2026-03-07", "2026-03-09");
  assert.deepEqual(days.map((o) => [o.date, o.timeOfDay, o.name]), [
    ["2026-03-07", "02:30", "Gap"], ["2026-03-08", "02:30", "Gap"], ["2026-03-08", "09:00", "Sunday 9"], ["2026-03-09", "02:30", "Gap"],
  ]);
  const autumn = await occ(ada, "2026-10-31", "2026-11-02");
  assert.deepEqual(autumn.filter((o) => o.name === "Sunday 9").map((o) => o.date), ["2026-11-01"]);
});

test("the today feed: today's occurrences, then earlier unresolved one-off tasks, latest first", async () => {
  const ada = await signedInClient(service);
  const today = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Berlin" }).format(new Date());
  const shift = (n) => { const d = new Date(`${today}T12:00:00Z`); d.setUTCDate(d.getUTCDate() + n); return d.toISOString().slice(0, 10); };
  await plan(ada, { name: "Daily", freq: "day", startsOn: shift(-10) });
  const a = await plan(ada, { name: "Old task", freq: "once", startsOn: shift(-3) });
  const b = await plan(ada, { name: "Yesterday's task", freq: "once", startsOn: shift(-1) });
  const c = await plan(ada, { name: "Done task", freq: "once", startsOn: shift(-2) });
  await ada.post(`/api/schedules/${c.id}/completions`, { onDate: shift(-2) });
  const d = await plan(ada, { name: "Moved ahead", freq: "once", startsOn: shift(-4) });
  await ok(put(ada, `/api/schedules/${d.id}/moves/${shift(-4)}`, { date: shift(1), timeOfDay: null }));
  const feed = await ok(ada.get("/api/today"));
  assert.equal(feed.date, today);
  assert.deepEqual(feed.occurrences.map((o) => [o.name, o.date]), [["Daily", today], ["Yesterday's task", shift(-1)], ["Old task", shift(-3)]]);
  const moved = await ok(ada.get(`/api/schedules/${d.id}`));
  assert.equal(moved.movedTo, shift(1));
  assert.equal(moved.awaitingResolution, false);
  assert.equal((await ok(ada.get(`/api/schedules/${b.id}`))).awaitingResolution, true);
  assert.ok((await ok(ada.get("/api/schedules"))).items.some((s) => s.id === d.id));
  void a;
});

test("an account without a zone takes the client's day, within a day of UTC", async () => {
  const browser = new Client(service);
  const email = uniqueEmail("nozone");
  const before = outboxFiles(service);
  assert.equal((await browser.post("/api/iam/magic-link", { email, weekStartDay: 1 })).status, 204);
  const { link } = await linkFromOutbox(service, email, { before });
  assert.equal((await browser.post("/api/iam/verify", { token: tokenOf(link) })).status, 200);
  const utc = new Date().toISOString().slice(0, 10);
  const shift = (n) => { const d = new Date(`${utc}T12:00:00Z`); d.setUTCDate(d.getUTCDate() + n); return d.toISOString().slice(0, 10); };
  assert.equal((await ok(browser.get("/api/today"))).date, utc);
  assert.equal((await ok(browser.get(`/api/today?today=${shift(1)}`))).date, shift(1));
  assert.equal((await ok(browser.get(`/api/today?today=${shift(-1)}`))).date, shift(-1));
  assert.equal((await ok(browser.get(`/api/today?today=${shift(3)}`))).date, utc);
  // Yesterday's task seen from a device that is already on tomorrow's date is still unresolved.
  await ok(browser.post("/api/schedules", { ...base, name: "T", freq: "once", startsOn: utc }), 201);
  const feed = await ok(browser.get(`/api/today?today=${shift(1)}`));
  assert.deepEqual(feed.occurrences.map((o) => o.name), ["T"]);
  assert.equal((await ok(browser.get(`/api/schedules?today=${shift(1)}`))).items[0].awaitingResolution, true);
});

test("at most 50,000 occurrences per answer", async () => {
  const ada = await signedInClient(service);
  for (let i = 0; i < 544; i++) await plan(ada, { name: `D${i}`, freq: "day", startsOn: "2026-01-01" });
  assert.equal((await occ(ada, "2026-01-01", "2026-04-01")).length, 544 * 91);
  await plan(ada, { name: "one more", freq: "day", startsOn: "2026-01-01" });
  await plan(ada, { name: "and one", freq: "day", startsOn: "2026-01-01" });
  const r = await ada.get("/api/schedules/occurrences?from=2026-01-01&to=2026-04-02");
  assert.equal(r.status, 422);
  assert.equal(r.json.count, 546 * 92);
  assert.equal(r.json.max, 50000);
  assert.equal(r.json.errors[0].field, "to");
  assert.equal(r.json.errors[0].message, `Too many occurrences to show at once (${546 * 92}, at most 50000).`);
});
