import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient } from "./support.mjs";

// ical.js is the web client's test dependency: an independent RFC 5545 reader.
const { Temporal } = await import(new URL("../../../web/node_modules/temporal-polyfill/index.js", import.meta.url));
const ICAL = (await import(new URL("../../../web/node_modules/ical.js/dist/ical.js", import.meta.url))).default;

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

const base = { kind: "task", interval: 1, byWeekday: [], byMonthday: [], timeOfDay: null, endsOn: null };
async function plan(c, body) {
  const r = await c.post("/api/schedules", { ...base, ...body });
  assert.equal(r.status, 201, r.text);
  return r.json;
}

const FROM = "2027-01-01";
const TO = "2028-12-31";

/** Our occurrences over two years, as "name|date|time", skipped ones left out. */
async function ours(c) {
  const out = [];
  let from = Temporal.PlainDate.from(FROM);
  const end = Temporal.PlainDate.from(TO);
  while (Temporal.PlainDate.compare(from, end) <= 0) {
    let to = from.add({ days: 91 });
    if (Temporal.PlainDate.compare(to, end) > 0) to = end;
    const r = await c.get(`/api/schedules/occurrences?from=${from}&to=${to}`);
    assert.equal(r.status, 200, r.text);
    for (const o of r.json) if (!o.skipped) out.push(`${o.name}|${o.date}|${o.timeOfDay ?? ""}`);
    from = to.add({ days: 1 });
  }
  return out.sort();
}

/** The same two years expanded by ical.js from the export. */
function theirs(text) {
  const cal = new ICAL.Component(ICAL.parse(text));
  for (const tz of cal.getAllSubcomponents("vtimezone")) ICAL.TimezoneService.register(tz);
  const events = cal.getAllSubcomponents("vevent").map((v) => new ICAL.Event(v));
  const masters = events.filter((e) => !e.isRecurrenceException());
  for (const e of events.filter((x) => x.isRecurrenceException())) masters.find((m) => m.uid === e.uid).relateException(e);
  const out = [];
  for (const m of masters) {
    const it = m.iterator();
    for (let next = it.next(); next; next = it.next()) {
      const d = m.getOccurrenceDetails(next);
      const s = d.startDate;
      const day = `${s.year}-${String(s.month).padStart(2, "0")}-${String(s.day).padStart(2, "0")}`;
      if (next.toString().slice(0, 10) > TO && day > TO) break;
      if (day < FROM || day > TO) continue;
      const time = s.isDate ? "" : `${String(s.hour).padStart(2, "0")}:${String(s.minute).padStart(2, "0")}`;
      out.push(`${d.item.summary}|${day}|${time}`);
    }
  }
  return out.sort();
}

async function mixedPlans(c) {
  const a = await plan(c, { name: "Piano", freq: "week", interval: 2, byWeekday: [1], timeOfDay: "09:00", startsOn: "2027-01-06" });
  await plan(c, { name: "Sunday-week yoga", freq: "week", interval: 2, byWeekday: [1, 6], timeOfDay: "07:30", startsOn: "2027-01-03" });
  const b = await plan(c, { name: "Rent", freq: "month", byMonthday: [31, -1], startsOn: "2027-01-01" });
  await plan(c, { name: "Water plants", freq: "day", interval: 3, timeOfDay: "02:30", startsOn: "2027-03-01", endsOn: "2027-12-24" });
  await plan(c, { name: "Quarterly", freq: "month", interval: 3, byMonthday: [15], timeOfDay: "18:00", startsOn: "2027-02-01" });
  await plan(c, { name: "Dentist", freq: "once", timeOfDay: "10:15", startsOn: "2027-06-02" });
  await plan(c, { name: "Passport", freq: "once", startsOn: "2028-02-29" });
  // Skips and moves, one across a month edge and one to any time.
  for (const d of ["2027-01-18", "2027-03-29"]) assert.equal((await c.post(`/api/schedules/${a.id}/skips`, { onDate: d })).status, 204);
  assert.equal((await c.request("PUT", `/api/schedules/${a.id}/moves/2027-02-01`, { body: { date: "2027-01-31", timeOfDay: "17:45" } })).status, 200);
  assert.equal((await c.request("PUT", `/api/schedules/${b.id}/moves/2027-04-30`, { body: { date: "2027-05-03", timeOfDay: "08:00" } })).status, 200);
  assert.equal((await c.post(`/api/schedules/${b.id}/skips`, { onDate: "2027-06-30" })).status, 204);
}

test("the export expands, by an independent reader, to exactly our occurrences over two years", async () => {
  const ada = await signedInClient(service);
  await ada.patch("/api/account", { timezone: "America/New_York", weekStartDay: 7 });
  await mixedPlans(ada);
  const r = await ada.get("/api/schedules/export");
  assert.equal(r.status, 200);
  assert.match(r.headers.get("content-type"), /^text\/calendar/);
  assert.match(r.text, /BEGIN:VTIMEZONE/);
  assert.match(r.text, /WKST=SU/);
  assert.match(r.text, /EXDATE;TZID=America\/New_York:20270118T090000/);
  assert.match(r.text, /RECURRENCE-ID;TZID=America\/New_York:20270201T090000/);
  const mine = await ours(ada);
  assert.ok(mine.length > 250, `only ${mine.length}`);
  assert.deepEqual(theirs(r.text), mine);
});

test("import round trip: the export imported into another account gives the same occurrences; others are skipped with a reason", async () => {
  const ada = await signedInClient(service);
  await ada.patch("/api/account", { timezone: "America/New_York", weekStartDay: 7 });
  await mixedPlans(ada);
  const ics = (await ada.get("/api/schedules/export")).text;
  const bob = await signedInClient(service);
  await bob.patch("/api/account", { timezone: "America/New_York", weekStartDay: 1 });
  const dry = await bob.post("/api/schedules/import", { ics, dryRun: true });
  assert.equal(dry.status, 200, dry.text);
  assert.equal(dry.json.created.length, 7);
  assert.deepEqual(dry.json.skipped, []);
  assert.deepEqual((await bob.get("/api/schedules")).json.items, []);
  const done = await bob.post("/api/schedules/import", { ics });
  assert.equal(done.status, 200, done.text);
  assert.deepEqual(await ours(bob), await ours(ada));

  const odd = [
    "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//test//EN",
    "BEGIN:VEVENT", "UID:a", "SUMMARY:Second Tuesday", "DTSTART;VALUE=DATE:20270112", "RRULE:FREQ=MONTHLY;BYDAY=2TU", "END:VEVENT",
    "BEGIN:VEVENT", "UID:b", "SUMMARY:Yearly", "DTSTART;VALUE=DATE:20270112", "RRULE:FREQ=YEARLY", "END:VEVENT",
    "BEGIN:VEVENT", "UID:c", "SUMMARY:Berlin", "DTSTART;TZID=Europe/Berlin:20270112T090000", "END:VEVENT",
    "BEGIN:VEVENT", "UID:d", "SUMMARY:Counted", "DTSTART;VALUE=DATE:20270104", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=3", "END:VEVENT",
    "END:VCALENDAR", "",
  ].join("\r\n");
  const mixed = await bob.post("/api/schedules/import", { ics: odd, dryRun: false });
  assert.equal(mixed.status, 200, mixed.text);
  assert.deepEqual(mixed.json.created.map((c) => c.name), ["Counted"]);
  assert.deepEqual(mixed.json.skipped.map((s) => [s.uid, s.reason]), [
    ["a", "Its monthly rule picks weekdays"],
    ["b", "It repeats in a way a schedule cannot (only daily, weekly and monthly)"],
    ["c", "Its time zone (Europe/Berlin) is not yours"],
  ]);
  const counted = (await bob.get(`/api/schedules/${mixed.json.created[0].id}`)).json;
  assert.equal(counted.endsOn, "2027-01-11");
  assert.equal((await bob.post("/api/schedules/import", { ics: "hello" })).status, 422);
  assert.equal((await bob.post("/api/schedules/import", { ics: "x".repeat(1024 * 1024 + 1) })).status, 422);
});
