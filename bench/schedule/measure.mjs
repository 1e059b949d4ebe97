// Seeds one account with 10,000 schedules spread over five years straight in the database,
// then times every 92-day chunk of those years through the service against rrule expanding
// the same rules over the same chunk in this process.
import { execFileSync } from "node:child_process";
import { writeFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";
import { startService, signedInClient, storage } from "../../service/tests/api/support.mjs";

const require = createRequire(new URL("../../web/package.json", import.meta.url));
const { RRule } = require("rrule");

const SCHEDULES = Number(process.env.QV_BENCH_SCHEDULES ?? 10000);
const ROUNDS = Number(process.env.QV_BENCH_ROUNDS ?? 5);
const START = Date.UTC(2026, 0, 1);
const DAYS = 1826;
const DAY = 86400000;
const pg = storage === "postgres";

let seed = 42;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
const pick = (n) => Math.floor(random() * n);
const dayText = (ms) => new Date(ms).toISOString().slice(0, 10);
const isoWeekday = (ms) => ((new Date(ms).getUTCDay() + 6) % 7) + 1;
const weekdays = [RRule.MO, RRule.TU, RRule.WE, RRule.TH, RRule.FR, RRule.SA, RRule.SU];

// Rule 1, as the service evaluates it (weeks from Monday), to pick real occurrence days.
function fallsOn(s, ms) {
  if (ms < s.start || (s.end !== null && ms > s.end)) return false;
  const days = Math.round((ms - s.start) / DAY);
  const weekStart = (t) => t - ((isoWeekday(t) - 1) * DAY);
  const n =
    s.freq === "once" ? (days === 0 ? 0 : -1)
    : s.freq === "day" ? days
    : s.freq === "week" ? Math.floor(Math.round((weekStart(ms) - weekStart(s.start)) / DAY) / 7)
    : (new Date(ms).getUTCFullYear() * 12 + new Date(ms).getUTCMonth()) - (new Date(s.start).getUTCFullYear() * 12 + new Date(s.start).getUTCMonth());
  if (n < 0 || n % s.interval !== 0) return false;
  if (s.freq === "once" || s.freq === "day") return true;
  if (s.freq === "week") return s.byWeekday.includes(isoWeekday(ms));
  const d = new Date(ms).getUTCDate();
  return s.byMonthday.includes(d) || (s.byMonthday.includes(-1) && new Date(ms + DAY).getUTCDate() === 1);
}

function makeSchedules() {
  const out = [];
  for (let i = 0; i < SCHEDULES; i++) {
    const kind = pick(10);
    const start = START + pick(DAYS - 30) * DAY;
    const length = 20 + pick(70);
    const s = { id: `00000000-0000-4000-8000-${String(i).padStart(12, "0")}`, name: `Plan ${i}`, start, end: Math.min(start + length * DAY, START + (DAYS - 1) * DAY), interval: 1, byWeekday: [], byMonthday: [], time: pick(3) === 0 ? null : `${String(7 + pick(12)).padStart(2, "0")}:${pick(2) ? "00" : "30"}` };
    if (kind === 0) Object.assign(s, { freq: "once", end: null });
    else if (kind < 4) Object.assign(s, { freq: "day", interval: 1 + pick(3) });
    else if (kind < 8) Object.assign(s, { freq: "week", interval: 1 + pick(2), byWeekday: [...new Set([1 + pick(7), 1 + pick(7)])].sort() });
    else Object.assign(s, { freq: "month", byMonthday: pick(3) === 0 ? [-1] : [1 + pick(28)] });
    out.push(s);
  }
  return out;
}

function rruleOf(s) {
  const base = { dtstart: new Date(s.start), wkst: RRule.MO };
  if (s.freq === "once") return new RRule({ ...base, freq: RRule.DAILY, count: 1 });
  const until = s.end === null ? undefined : new Date(s.end);
  if (s.freq === "day") return new RRule({ ...base, freq: RRule.DAILY, interval: s.interval, until });
  if (s.freq === "week")
    return new RRule({ ...base, freq: RRule.WEEKLY, interval: s.interval, byweekday: s.byWeekday.map((d) => weekdays[d - 1]), until });
  return new RRule({ ...base, freq: RRule.MONTHLY, interval: s.interval, bymonthday: s.byMonthday, until });
}

const service = await startService();
try {
  const client = await signedInClient(service);
  await client.patch("/api/account", { timezone: "Europe/Berlin", weekStartDay: 1 });
  const account = client.account.id;
  const dbUrl = service.args[service.args.indexOf("--database") + 1];
  const schedules = makeSchedules();
  const now = "2026-01-01T00:00:00.000Z";
  const q = (v) => (v === null ? "NULL" : `'${String(v).replace(/'/g, "''")}'`);
  const lines = [];
  const rows = schedules.map((s) =>
    `(${q(s.id)}, ${q(account)}, ${q(s.name)}, ${q(s.name.toLowerCase())}, 'task', ${q(s.freq)}, ${s.interval}, ${q(s.byWeekday.join(","))}, ${q(s.byMonthday.join(","))}, ${q(s.time)}, ${q(dayText(s.start))}, ${q(s.end === null ? null : dayText(s.end))}, 1, ${q(now)}, ${q(now)})`,
  );
  for (let i = 0; i < rows.length; i += 500)
    lines.push(`INSERT INTO schedules (id, account_id, name, name_key, kind, freq, every, by_weekday, by_monthday, time_of_day, starts_on, ends_on, week_start_day, created_at, updated_at) VALUES ${rows.slice(i, i + 500).join(",\n")};`);
  // 5 % of occurrences moved (a day later) or skipped.
  let total = 0;
  const skips = [];
  const moves = [];
  for (const s of schedules) {
    const last = s.end ?? s.start;
    for (let t = s.start; t <= last; t += DAY) {
      if (!fallsOn(s, t)) continue;
      total++;
      const r = random();
      if (r < 0.025) skips.push(`(${q(s.id)}, ${q(account)}, ${q(dayText(t))}, ${q(now)})`);
      else if (r < 0.05) moves.push(`(${q(s.id)}, ${q(account)}, ${q(dayText(t))}, ${q(dayText(t + DAY))}, ${q(s.time)}, ${q(now)})`);
    }
  }
  for (let i = 0; i < skips.length; i += 500)
    lines.push(`INSERT INTO schedule_skips (schedule_id, account_id, original_date, created_at) VALUES ${skips.slice(i, i + 500).join(",\n")};`);
  for (let i = 0; i < moves.length; i += 500)
    lines.push(`INSERT INTO schedule_moves (schedule_id, account_id, original_date, new_date, time_of_day, created_at) VALUES ${moves.slice(i, i + 500).join(",\n")};`);
  lines.push("ANALYZE;");
  const file = join(mkdtempSync(join(tmpdir(), "qv-bench-schedule-")), "seed.sql");
  writeFileSync(file, lines.join("\n"));
  const started = Date.now();
  if (pg) execFileSync("psql", [dbUrl, "-q", "-v", "ON_ERROR_STOP=1", "-f", file], { stdio: "pipe" });
  else execFileSync("sqlite3", ["-cmd", ".timeout 10000", dbUrl.replace(/^sqlite:/, ""), `.read ${file}`], { stdio: "pipe" });
  console.log(`${storage}: seeded ${schedules.length} schedules, ${total} occurrences, ${skips.length} skips, ${moves.length} moves in ${((Date.now() - started) / 1000).toFixed(1)} s`);

  const percentile = (xs, p) => {
    const s = [...xs].sort((a, b) => a - b);
    return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))];
  };
  const rules = schedules.map((s) => ({ s, rule: rruleOf(s) }));
  const service_ms = [];
  const rrule_ms = [];
  let peak = 0;
  for (let round = 0; round < ROUNDS + 1; round++) {
    for (let from = START; from < START + DAYS * DAY; from += 92 * DAY) {
      const to = Math.min(from + 91 * DAY, START + (DAYS - 1) * DAY);
      let t = performance.now();
      const r = await client.get(`/api/schedules/occurrences?from=${dayText(from)}&to=${dayText(to)}`);
      if (r.status !== 200) throw new Error(`occurrences answered ${r.status}: ${r.text.slice(0, 200)}`);
      const took = performance.now() - t;
      t = performance.now();
      let n = 0;
      for (const { s, rule } of rules) {
        if (s.start > to || (s.end !== null && s.end < from)) continue;
        n += rule.between(new Date(from), new Date(to), true).length;
      }
      const baseline = performance.now() - t;
      if (round > 0) {
        service_ms.push(took);
        rrule_ms.push(baseline);
      }
      peak = Math.max(peak, r.json.length, n);
    }
  }
  const line = (name, xs) => `${name}: p50 ${percentile(xs, 50).toFixed(1)} ms, p95 ${percentile(xs, 95).toFixed(1)} ms`;
  console.log(`${storage}: ${service_ms.length} chunk reads of 92 days (largest ${peak} occurrences)`);
  console.log(`  ${line("service (HTTP, database, JSON)", service_ms)}`);
  console.log(`  ${line("rrule in node (expansion only)", rrule_ms)}`);
  const inside = [...service.output().matchAll(/"path":"\/api\/schedules\/occurrences".*?"us":(\d+)/g)].map((m) => Number(m[1]) / 1000);
  if (inside.length) console.log(`  ${line("inside the service (handler and JSON)", inside)}`);
  console.log(`  ratio service/rrule at p50: ${(percentile(service_ms, 50) / percentile(rrule_ms, 50)).toFixed(2)}`);
} finally {
  await service.stop();
}
