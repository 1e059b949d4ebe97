// Seeds one account with 100,000 cards (70 % scheduled, due dates spread over ±30 days) and
// 1,000,000 reviews over 60 days straight in the database, then times GET /api/review/queue
// and GET /api/flashcards/stats against the statements they run, issued by the database's
// own command-line client on the same data.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { startService, signedInClient, storage } from "../../service/tests/api/support.mjs";

const CARDS = Number(process.env.QV_BENCH_CARDS ?? 100000);
const REVIEWS = Number(process.env.QV_BENCH_REVIEWS ?? 1000000);
const ROUNDS = Number(process.env.QV_BENCH_ROUNDS ?? 30);
const pg = storage === "postgres";

const service = await startService();
try {
  const client = await signedInClient(service);
  const account = client.account.id;
  const dbUrl = service.args[service.args.indexOf("--database") + 1];
  const sqlitePath = dbUrl.replace(/^sqlite:/, "");
  const runSql = (sql) =>
    pg
      ? execFileSync("psql", [dbUrl, "-q", "-v", "ON_ERROR_STOP=1", "-c", sql], { encoding: "utf8", maxBuffer: 1 << 26 })
      : execFileSync("sqlite3", ["-cmd", ".timeout 10000", sqlitePath, sql], { encoding: "utf8", maxBuffer: 1 << 26 });

  const iso = (secondsAgo) =>
    pg
      ? `to_char((now() at time zone 'utc') - (${secondsAgo}) * interval '1 second', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')`
      : `strftime('%Y-%m-%dT%H:%M:%fZ', 'now', printf('%+d seconds', -(${secondsAgo})))`;
  const id = (prefix, expr) => (pg ? `'${prefix}' || lpad((${expr})::text, 28, '0')` : `printf('${prefix}%028d', ${expr})`);
  const series = (n) =>
    pg ? `SELECT generate_series(1, ${n}) AS i` : `WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < ${n}) SELECT i FROM s`;
  const started = Date.now();
  runSql(`INSERT INTO cards (id, account_id, type, front, back, front_key, back_key, bool_answer, created_at, updated_at)
    SELECT ${id("card-", "i")}, '${account}', 'true_false', 'Card ' || i, '', 'card ' || i, '', 1, ${iso("i * 30")}, ${iso("i * 30")}
    FROM (${series(CARDS)}) q`);
  runSql(`INSERT INTO card_schedules (card_id, account_id, algorithm, due_at, interval_days, ease, repetitions, lapses, last_reviewed_at)
    SELECT ${id("card-", "i")}, '${account}', 'sm2', ${iso("(i % 5184000) - 2592000")}, '3', '2.5', 2, 0, ${iso("i % 86400")}
    FROM (${series(CARDS)}) q WHERE i % 10 < 7`);
  runSql(`INSERT INTO card_reviews (id, account_id, card_id, attempt_id, mode, rating, correct, duration_ms, response, reviewed_at)
    SELECT ${id("review-", "i")}, '${account}', ${id("card-", `(i % ${CARDS}) + 1`)}, ${id("attempt-", "i")},
      CASE WHEN i % 7 = 0 THEN 'grind' ELSE 'scheduled' END, 3, CASE WHEN i % 5 = 0 THEN NULL WHEN i % 4 = 0 THEN 0 ELSE 1 END,
      1000, '{"kind":"bool","value":true}', ${iso("(i * 5) % 5184000")}
    FROM (${series(REVIEWS)}) q`);
  if (pg) runSql("ANALYZE");
  else runSql("ANALYZE");
  console.log(`${storage}: seeded ${CARDS} cards and ${REVIEWS} reviews in ${((Date.now() - started) / 1000).toFixed(1)} s`);

  const percentile = (xs, p) => {
    const s = [...xs].sort((a, b) => a - b);
    return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))];
  };
  async function viaService(path) {
    const times = [];
    for (let i = 0; i < ROUNDS + 3; i++) {
      const t = performance.now();
      const r = await client.get(path);
      if (r.status !== 200) throw new Error(`${path} answered ${r.status}: ${r.text.slice(0, 200)}`);
      if (i >= 3) times.push(performance.now() - t);
    }
    return times;
  }
  // The statements behind each answer, with the values the service binds.
  const now = new Date().toISOString();
  const windowStart = new Date(Date.now() - 30 * 86400000).toISOString();
  const cols = "c.id, c.type, c.front, c.back, c.bool_answer, c.numeric_answer, c.numeric_tolerance, c.free_text_answers, c.fuzzy_match, c.fuzzy_distance, c.choices, c.blanks, c.archived_at, c.created_at, c.updated_at";
  const queueSql = [
    `SELECT ${cols} FROM cards c JOIN card_schedules s ON s.card_id = c.id WHERE s.account_id = '${account}' AND c.archived_at IS NULL AND s.due_at <= '${now}' ORDER BY s.due_at, s.card_id LIMIT 20`,
  ];
  const statsSql = [
    `SELECT type, COUNT(*), SUM(CASE WHEN archived_at IS NULL THEN 0 ELSE 1 END) FROM cards WHERE account_id = '${account}' GROUP BY type`,
    `SELECT SUM(CASE WHEN s.card_id IS NOT NULL AND s.due_at <= '${now}' THEN 1 ELSE 0 END), SUM(CASE WHEN s.card_id IS NULL THEN 1 ELSE 0 END) FROM cards c LEFT JOIN card_schedules s ON s.card_id = c.id WHERE c.account_id = '${account}' AND c.archived_at IS NULL`,
    `SELECT COUNT(*) FROM card_reviews WHERE account_id = '${account}'`,
    `SELECT substr(reviewed_at, 1, 16), COUNT(*), SUM(CASE WHEN correct IS NULL THEN 0 ELSE 1 END), SUM(CASE WHEN correct = 1 THEN 1 ELSE 0 END), SUM(CASE WHEN mode = 'grind' THEN 1 ELSE 0 END) FROM card_reviews WHERE account_id = '${account}' AND reviewed_at >= '${windowStart}' GROUP BY substr(reviewed_at, 1, 16)`,
    `SELECT t.id, t.name, COUNT(c.id), SUM(CASE WHEN c.id IS NOT NULL AND (s.card_id IS NULL OR s.due_at <= '${now}') THEN 1 ELSE 0 END) AS due FROM card_tags t LEFT JOIN card_tag_links l ON l.tag_id = t.id LEFT JOIN cards c ON c.id = l.card_id AND c.archived_at IS NULL LEFT JOIN card_schedules s ON s.card_id = c.id WHERE t.account_id = '${account}' GROUP BY t.id, t.name, t.name_key ORDER BY due DESC, t.name_key, t.id LIMIT 100`,
  ];
  function direct(statements) {
    // One client session per round, every statement of the answer in it; the client's own
    // timer per statement, summed per round.
    const script = pg
      ? ["\\timing on", "\\o /dev/null", ...statements.map((s) => s + ";")].join("\n")
      : [".timer on", ".output /dev/null", ...statements.map((s) => s + ";")].join("\n");
    const times = [];
    for (let i = 0; i < ROUNDS; i++) {
      const out = pg
        ? execFileSync("psql", [dbUrl, "-q", "-f", "-"], { input: script, encoding: "utf8", maxBuffer: 1 << 28 })
        : execFileSync("sqlite3", [sqlitePath], { input: script, encoding: "utf8", maxBuffer: 1 << 28 });
      const each = pg
        ? [...out.matchAll(/Time: ([\d.]+) ms/g)].map((m) => Number(m[1]))
        : [...out.matchAll(/Run Time: real ([\d.]+)/g)].map((m) => Number(m[1]) * 1000);
      times.push(each.reduce((a, b) => a + b, 0));
    }
    return times;
  }
  const report = (name, service, sql) => {
    const [s50, s95, d50, d95] = [percentile(service, 50), percentile(service, 95), percentile(sql, 50), percentile(sql, 95)];
    console.log(
      `${name.padEnd(18)} service p50 ${s50.toFixed(1)} ms, p95 ${s95.toFixed(1)} ms | ${pg ? "psql" : "sqlite3"} p50 ${d50.toFixed(1)} ms, p95 ${d95.toFixed(1)} ms | ratio p50 ${(s50 / d50).toFixed(2)}`,
    );
  };
  report("review queue", await viaService("/api/review/queue"), direct(queueSql));
  report("study statistics", await viaService("/api/flashcards/stats"), direct(statsSql));
} finally {
  await service.stop();
}
