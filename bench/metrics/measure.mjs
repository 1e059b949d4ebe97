// One pass of the metrics benchmark on the storage QV_TEST_STORAGE names.
import { execFileSync } from "node:child_process";
import { startService, signedInClient, storage } from "../../service/tests/api/support.mjs";

const entries = Number(process.env.QV_BENCH_ENTRIES ?? 1_000_000);
const days = 3650;
const service = await startService();
const dbUrl = service.args[service.args.indexOf("--database") + 1];

function sql(text) {
  if (storage === "postgres") return execFileSync("psql", [dbUrl, "-qAt", "-c", text], { encoding: "utf8", maxBuffer: 1 << 28 });
  return execFileSync("sqlite3", [dbUrl.replace(/^sqlite:/, ""), text], { encoding: "utf8", maxBuffer: 1 << 28 });
}
const ms = (t0) => Number(process.hrtime.bigint() - t0) / 1e6;
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor((p / 100) * xs.length))];

try {
  const client = await signedInClient(service);
  await client.patch("/api/account", { timezone: "UTC" });
  const unit = (await client.get("/api/units?q=count")).json.items.find((u) => u.code === "count");
  const metric = (await client.post("/api/metrics", { name: "Steps", unitId: unit.id, allowMultiplePerDay: true, dailyAgg: "sum" })).json;
  const account = client.account.id;
  // Entries spread evenly over ten years ending yesterday, generated in the database.
  const end = Date.UTC(2026, 0, 1);
  const step = Math.floor((days * 86400000) / entries);
  const start = end - days * 86400000;
  const series = storage === "postgres" ? `generate_series(0, ${entries - 1}) AS g(i)` : null;
  if (storage === "postgres") {
    sql(`INSERT INTO metric_entries (id, account_id, metric_id, occurred_at, value, note, created_at)
         SELECT md5(i::text || 'e'), '${account}', '${metric.id}',
                to_char(to_timestamp((${start} + i::bigint * ${step}) / 1000.0) AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
                (i % 100)::float8, '', '2026-01-01T00:00:00.000Z' FROM ${series}`);
    sql("ANALYZE metric_entries");
  } else {
    sql(`WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i < ${entries - 1})
         INSERT INTO metric_entries (id, account_id, metric_id, occurred_at, value, note, created_at)
         SELECT lower(hex(randomblob(16))), '${account}', '${metric.id}',
                strftime('%Y-%m-%dT%H:%M:%fZ', (${start} + i * ${step}) / 1000.0, 'unixepoch'),
                i % 100, '', '2026-01-01T00:00:00.000Z' FROM g`);
    sql("ANALYZE");
  }
  const from = new Date(start).toISOString().slice(0, 10);
  const to = new Date(end - 86400000).toISOString().slice(0, 10);
  const runs = 5;
  const service_ms = [];
  let dayCount = 0;
  for (let i = 0; i < runs; i++) {
    const t0 = process.hrtime.bigint();
    const r = await client.get(`/api/metrics/${metric.id}/days?from=${from}&to=${to}`);
    service_ms.push(ms(t0));
    dayCount = r.json.days.length;
  }
  const direct_ms = [];
  const groupBy = `SELECT substr(occurred_at, 1, 10) AS day, SUM(value) FROM metric_entries
    WHERE account_id = '${account}' AND metric_id = '${metric.id}' AND occurred_at >= '${from}T00:00:00.000Z'
    AND occurred_at < '2026-01-01T00:00:00.000Z' GROUP BY day ORDER BY day`;
  for (let i = 0; i < runs; i++) {
    const t0 = process.hrtime.bigint();
    sql(groupBy);
    direct_ms.push(ms(t0));
  }
  for (let i = 0; i < 50; i++) {
    await client.post("/api/goals", { source: "metric", metricId: metric.id, measure: i % 2 ? "sum" : "count", targetMin: 10, period: i % 3 ? "week" : "day", startsOn: "2025-01-01" });
  }
  const list_ms = [];
  for (let i = 0; i < 20; i++) {
    const t0 = process.hrtime.bigint();
    const r = await client.get("/api/goals");
    list_ms.push(ms(t0));
    if (r.json.items.length !== 50) throw new Error(`goal list answered ${r.json.items.length}`);
  }
  const s = pct(service_ms, 50);
  const d = pct(direct_ms, 50);
  console.log(`${storage}: ${entries.toLocaleString("en-US")} entries, ${dayCount} days`);
  console.log(`  daily values through the service  p50 ${s.toFixed(1)} ms`);
  console.log(`  GROUP BY day on the database     p50 ${d.toFixed(1)} ms (client process included)`);
  console.log(`  ratio                            ${(s / d).toFixed(2)}x`);
  console.log(`  goal list, 50 goals              p50 ${pct(list_ms, 50).toFixed(1)} ms  p95 ${pct(list_ms, 95).toFixed(1)} ms`);
} finally {
  await service.stop();
}
