// One pass of the fitness benchmark on the storage QV_TEST_STORAGE names.
import { execFileSync } from "node:child_process";
import { startService, signedInClient, storage } from "../../service/tests/api/support.mjs";

const workouts = Number(process.env.QV_BENCH_WORKOUTS ?? 5000);
const perWorkout = 20;
const service = await startService();
const dbUrl = service.args[service.args.indexOf("--database") + 1];

function sql(text) {
  if (storage === "postgres") return execFileSync("psql", [dbUrl, "-qAt", "-c", text], { encoding: "utf8", maxBuffer: 1 << 28 });
  return execFileSync("sqlite3", [dbUrl.replace(/^sqlite:/, ""), text], { encoding: "utf8", maxBuffer: 1 << 28 });
}
const ms = (t0) => Number(process.hrtime.bigint() - t0) / 1e6;
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor((p / 100) * xs.length))];
async function timed(runs, f) {
  const out = [];
  for (let i = 0; i < runs; i++) {
    const t0 = process.hrtime.bigint();
    await f();
    out.push(ms(t0));
  }
  return pct(out, 50);
}

try {
  const client = await signedInClient(service);
  await client.patch("/api/account", { timezone: "UTC" });
  const account = client.account.id;
  const exercise = (await client.get("/api/exercises?q=barbell%20bench%20press")).json.items[0].id;
  // One workout every 3 hours back from now, each with one exercise and 20 completed sets.
  const now = Date.now();
  const step = 3 * 3600000;
  const ts = storage === "postgres"
    ? (e) => `to_char(to_timestamp((${e}) / 1000.0) AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')`
    : (e) => `strftime('%Y-%m-%dT%H:%M:%fZ', (${e}) / 1000.0, 'unixepoch')`;
  const gen = (n) => storage === "postgres"
    ? `generate_series(0::bigint, ${n - 1}) AS g(i)`
    : `(WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < ${n - 1}) SELECT i FROM s) AS g`;
  const id = (prefix, e) => storage === "postgres" ? `md5('${prefix}' || (${e})::text)` : `'${prefix}' || (${e})`;
  sql(`INSERT INTO workouts (id, account_id, plan_id, name, notes, started_at, finished_at, created_at, updated_at)
       SELECT ${id("w", "i")}, '${account}', NULL, 'Bench', '', ${ts(`${now} - i * ${step}`)}, ${ts(`${now} - i * ${step} + 3000000`)},
              '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM ${gen(workouts)}`);
  sql(`INSERT INTO workout_exercises (id, account_id, workout_id, position, exercise_id)
       SELECT ${id("e", "i")}, '${account}', ${id("w", "i")}, 0, '${exercise}' FROM ${gen(workouts)}`);
  sql(`INSERT INTO set_logs (id, account_id, workout_id, workout_exercise_id, exercise_id, set_number, rest_seconds,
         repetitions, weight_kg, completed, completed_at)
       SELECT ${id("l", "i")}, '${account}', ${id("w", `i / ${perWorkout}`)}, ${id("e", `i / ${perWorkout}`)}, '${exercise}',
              i % ${perWorkout} + 1, 60, 5 + i % 6, 40 + i % 50, 1, '2026-01-01T00:00:00.000Z' FROM ${gen(workouts * perWorkout)}`);
  sql(storage === "postgres" ? "ANALYZE" : "ANALYZE");
  const runs = 7;
  const stats = await timed(runs, async () => {
    const r = await client.get("/api/fitness/stats");
    if (r.status !== 200 || r.json.personalRecords.length !== 1) throw new Error(r.text);
  });
  const page = await timed(runs, async () => {
    const r = await client.get("/api/workouts");
    if (r.json.items.length !== 50) throw new Error(r.text);
  });
  const from30 = new Date(now - 30 * 86400000).toISOString();
  const directStats = await timed(runs, async () =>
    sql(`SELECT COUNT(*), COALESCE(SUM(v), 0) FROM (SELECT w.id, (SELECT SUM(l.repetitions * l.weight_kg) FROM set_logs l
           WHERE l.workout_id = w.id AND l.completed = 1) AS v FROM workouts w WHERE w.account_id = '${account}'
           AND w.finished_at IS NOT NULL AND w.started_at >= '${from30}') x;
         SELECT exercise_id, MAX(weight_kg), MAX(repetitions) FROM set_logs WHERE account_id = '${account}'
           AND completed = 1 GROUP BY exercise_id`));
  const directPage = await timed(runs, async () =>
    sql(`SELECT w.id, (SELECT COUNT(*) FROM set_logs l WHERE l.workout_id = w.id AND l.completed = 1),
           (SELECT COALESCE(SUM(l.repetitions * l.weight_kg), 0) FROM set_logs l WHERE l.workout_id = w.id AND l.completed = 1)
         FROM workouts w WHERE w.account_id = '${account}' ORDER BY w.started_at DESC, w.id DESC LIMIT 51`));
  console.log(`${storage}: ${workouts.toLocaleString("en-US")} workouts, ${(workouts * perWorkout).toLocaleString("en-US")} set logs`);
  console.log(`  statistics through the service    p50 ${stats.toFixed(1)} ms; the same SQL ${directStats.toFixed(1)} ms; ratio ${(stats / directStats).toFixed(2)}x`);
  console.log(`  first workouts page                p50 ${page.toFixed(1)} ms; the same SQL ${directPage.toFixed(1)} ms; ratio ${(page / directPage).toFixed(2)}x`);
  console.log("  (the direct timings include starting the database client process)");
} finally {
  await service.stop();
}
