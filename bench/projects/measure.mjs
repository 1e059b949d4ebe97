// One pass of the projects benchmark on the storage QV_TEST_STORAGE names.
import { execFileSync } from "node:child_process";
import { startService, signedInClient, storage } from "../../service/tests/api/support.mjs";

const cards = Number(process.env.QV_BENCH_CARDS ?? 2000);
const entries = Number(process.env.QV_BENCH_ENTRIES ?? 100_000);
const columns = 20;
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
  const statuses = Array.from({ length: columns }, (_, i) => `Column ${i + 1}`);
  const project = (await client.post("/api/projects", { name: "Bench", statuses })).json;
  // The time metric is made by the first save.
  const first = (await client.post(`/api/projects/${project.id}/time`, { seconds: 60 })).json;
  const account = client.account.id;
  const gen = (n) =>
    storage === "postgres"
      ? `generate_series(0, ${n - 1}) AS g(i)`
      : `(WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i < ${n - 1}) SELECT i FROM g) g`;
  const id = (tag) => (storage === "postgres" ? `md5(i::text || '${tag}')` : `lower(hex(randomblob(16)))`);
  const status = `'Column ' || ((i % ${columns}) + 1)`;
  sql(`INSERT INTO project_items (id, account_id, project_id, title, details, status, position, created_at, updated_at)
       SELECT ${id("c")}, '${account}', '${project.id}', 'Card ' || i, '', ${status}, i / ${columns},
              '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z' FROM ${gen(cards)}`);
  // Entries spread over the cards (one in ten for the project in general), over a year.
  if (storage === "postgres") {
    sql(`WITH c AS (SELECT id, row_number() OVER (ORDER BY id) - 1 AS n FROM project_items WHERE project_id = '${project.id}')
         INSERT INTO metric_entries (id, account_id, metric_id, occurred_at, value, note, created_at, project_id, project_item_id)
         SELECT md5(i::text || 'e'), '${account}', '${first.metricId}',
                to_char(to_timestamp(1735689600 + i * 300) AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
                60, '', '2026-01-01T00:00:00.000Z', '${project.id}', CASE WHEN i % 10 = 0 THEN NULL ELSE c.id END
         FROM generate_series(0, ${entries - 1}) AS g(i) JOIN c ON c.n = i % ${cards}`);
    sql("ANALYZE");
  } else {
    sql(`WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i < ${entries - 1}),
         c AS MATERIALIZED (SELECT id, row_number() OVER (ORDER BY id) - 1 AS n
               FROM project_items WHERE project_id = '${project.id}')
         INSERT INTO metric_entries (id, account_id, metric_id, occurred_at, value, note, created_at, project_id, project_item_id)
         SELECT lower(hex(randomblob(16))), '${account}', '${first.metricId}',
                strftime('%Y-%m-%dT%H:%M:%fZ', 1735689600 + i * 300, 'unixepoch'),
                60, '', '2026-01-01T00:00:00.000Z', '${project.id}', CASE WHEN i % 10 = 0 THEN NULL ELSE c.id END
         FROM g JOIN c ON c.n = i % ${cards}`);
    sql("ANALYZE");
  }
  const runs = 20;
  const service_ms = [];
  let board;
  for (let i = 0; i < runs; i++) {
    const t0 = process.hrtime.bigint();
    board = (await client.get(`/api/projects/${project.id}`)).json;
    service_ms.push(ms(t0));
  }
  if (board.items.length !== cards) throw new Error(`board answered ${board.items.length} cards`);
  const direct_ms = [];
  const queries = `SELECT id, project_id, title, details, status, position, start_at, due_at, archived_at, created_at, updated_at
      FROM project_items WHERE account_id = '${account}' AND project_id = '${project.id}' AND archived_at IS NULL ORDER BY status, position, id;
    SELECT COALESCE(e.project_item_id, ''), SUM(e.value * u.factor + u.offset_base) FROM metric_entries e
      JOIN metrics m ON m.id = e.metric_id JOIN units u ON u.id = m.unit_id
      WHERE e.account_id = '${account}' AND e.project_id = '${project.id}' GROUP BY COALESCE(e.project_item_id, '');
    SELECT COALESCE(e.project_item_id, ''), SUM(e.value * u.factor + u.offset_base) FROM metric_entries e
      JOIN metrics m ON m.id = e.metric_id JOIN units u ON u.id = m.unit_id
      WHERE e.account_id = '${account}' AND e.project_id = '${project.id}' AND e.occurred_at >= '2026-01-01T00:00:00.000Z'
      GROUP BY COALESCE(e.project_item_id, '');`;
  for (let i = 0; i < runs; i++) {
    const t0 = process.hrtime.bigint();
    sql(queries);
    direct_ms.push(ms(t0));
  }
  const s50 = pct(service_ms, 50);
  const d50 = pct(direct_ms, 50);
  console.log(`${storage}: ${cards.toLocaleString("en-US")} cards in ${columns} columns, ${entries.toLocaleString("en-US")} time entries`);
  console.log(`  board through the service    p50 ${s50.toFixed(1)} ms  p95 ${pct(service_ms, 95).toFixed(1)} ms`);
  console.log(`  the same queries on the db   p50 ${d50.toFixed(1)} ms  p95 ${pct(direct_ms, 95).toFixed(1)} ms (client process included)`);
  console.log(`  ratio                        ${(s50 / d50).toFixed(2)}x`);
} finally {
  await service.stop();
}
