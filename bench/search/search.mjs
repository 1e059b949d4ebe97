// Search over every kind: fills one account with N notes through the API and M records of
// other kinds straight into the index table (no area writes them through the API yet), then
// times GET /api/search for a fixed mix of queries, and the same index queries run straight
// on the database in one database shell session (its own timer per statement). Prints p50
// and p95 of both and their ratio.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { randomUUID } from "node:crypto";
import { startService, signedInClient, storage } from "../../service/tests/api/support.mjs";

const N = Number(process.env.QV_BENCH_NOTES ?? 20000);
const M = Number(process.env.QV_BENCH_ENTRIES ?? 4000);
const CONCURRENCY = 16;

let seed = 42;
const rand = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
const vocabulary = Array.from({ length: 20000 }, (_, i) => `w${i.toString(36)}${"aeiou"[i % 5]}n`);
const zipf = () =>
  vocabulary[Math.min(vocabulary.length - 1, Math.floor(Math.pow(rand(), 3) * vocabulary.length))];
const sentence = (n) => Array.from({ length: n }, zipf).join(" ");
const kinds = ["card", "metric", "goal", "workout_plan"];

const service = await startService();
const databaseUrl = service.args[service.args.indexOf("--database") + 1];

function sql(script) {
  if (storage === "postgres") {
    return execFileSync("psql", [databaseUrl, "-q", "-X", "-v", "ON_ERROR_STOP=1"], {
      input: script,
      maxBuffer: 1 << 28,
    }).toString();
  }
  return execFileSync("sqlite3", [databaseUrl.slice("sqlite:".length)], {
    input: script,
    maxBuffer: 1 << 28,
  }).toString();
}
const quote = (s) => `'${String(s).replace(/'/g, "''")}'`;

try {
  const ada = await signedInClient(service);
  const account = (await ada.get("/api/account")).json.account.id;
  const started = Date.now();
  let next = 0;
  async function worker() {
    while (next < N) {
      const i = next++;
      const r = await ada.post("/api/notes", {
        title: `${sentence(3)} ${i}`,
        body: `${sentence(40)}\n\n${sentence(40)}`,
      });
      if (r.status !== 200) throw new Error(`${r.status} ${r.text}`);
    }
  }
  await Promise.all(Array.from({ length: CONCURRENCY }, worker));
  // The other kinds, as their stores would write them: folded words in search_text.
  let rows = [];
  const flush = () => {
    if (!rows.length) return;
    sql(
      "BEGIN;\nINSERT INTO search_entries (account_id, kind, record_id, title, subtitle, search_text, updated_at) VALUES\n" +
        rows.join(",\n") +
        ";\nCOMMIT;\n",
    );
    rows = [];
  };
  for (let i = 0; i < M; i++) {
    const title = `${sentence(3)} ${i}`;
    const subtitle = sentence(4);
    const at = new Date(Date.UTC(2026, 0, 1) + i * 1000).toISOString();
    rows.push(
      `(${quote(account)}, ${quote(kinds[i % kinds.length])}, ${quote(randomUUID())}, ${quote(title)}, ${quote(subtitle)}, ${quote(`${title} ${subtitle}`)}, ${quote(at)})`,
    );
    if (rows.length === 1000) flush();
  }
  flush();
  if (storage === "postgres") sql("ANALYZE;");
  const fillSeconds = (Date.now() - started) / 1000;

  const queries = [];
  for (let i = 0; i < 50; i++) queries.push(vocabulary[i * 7]);
  for (let i = 0; i < 50; i++) queries.push(vocabulary[15000 + i * 13]);
  for (let i = 0; i < 50; i++) queries.push(`${vocabulary[i]} ${vocabulary[i + 100]}`);
  for (let i = 0; i < 50; i++) queries.push(vocabulary[i * 11].slice(0, 3));

  for (const q of queries.slice(0, 20)) await ada.get(`/api/search?q=${encodeURIComponent(q)}`);
  const api = [];
  for (const q of queries) {
    const t0 = process.hrtime.bigint();
    const r = await ada.get(`/api/search?q=${encodeURIComponent(q)}`);
    api.push(Number(process.hrtime.bigint() - t0) / 1e6);
    if (r.status !== 200) throw new Error(`${r.status} ${r.text}`);
  }

  // The index queries the service runs for each text: note candidates, then entries.
  const statements = (q) => {
    const words = q.split(" ");
    if (storage === "postgres") {
      const e = quote(words.map((w, i) => (i === words.length - 1 ? `${w}:*` : w)).join(" & "));
      return [
        `SELECT n.id, n.title, n.aliases, n.updated_at FROM notes n WHERE n.search @@ to_tsquery('simple', ${e}) AND n.account_id = ${quote(account)} AND n.deleted_at IS NULL ORDER BY ts_rank(n.search, to_tsquery('simple', ${e})) DESC, n.updated_at DESC, n.id LIMIT 100;`,
        `SELECT e.kind, e.record_id, e.title, e.subtitle, e.parent_id, e.updated_at FROM search_entries e WHERE e.search @@ to_tsquery('simple', ${e}) AND e.account_id = ${quote(account)} ORDER BY e.updated_at DESC, e.record_id LIMIT 100;`,
      ];
    }
    const e = quote(words.map((w, i) => `"${w}"${i === words.length - 1 ? "*" : ""}`).join(" "));
    return [
      `SELECT n.id, n.title, n.aliases, n.updated_at FROM notes_fts JOIN notes n ON n.seq = notes_fts.rowid WHERE notes_fts MATCH ${e} AND n.account_id = ${quote(account)} AND n.deleted_at IS NULL ORDER BY bm25(notes_fts, 10.0, 4.0, 1.0), n.updated_at DESC, n.id LIMIT 100;`,
      `SELECT e.kind, e.record_id, e.title, e.subtitle, e.parent_id, e.updated_at FROM search_entries_fts JOIN search_entries e ON e.seq = search_entries_fts.rowid WHERE search_entries_fts MATCH ${e} AND e.account_id = ${quote(account)} ORDER BY e.updated_at DESC, e.record_id LIMIT 100;`,
    ];
  };
  let direct;
  const timed = [...queries.slice(0, 20), ...queries].map(statements);
  if (storage === "postgres") {
    const out = sql("\\timing on\n\\o /dev/null\n" + timed.flat().join("\n") + "\n");
    const each = [...out.matchAll(/Time: ([\d.]+) ms/g)].map((m) => Number(m[1]));
    direct = [];
    for (let i = 40; i + 1 < each.length; i += 2) direct.push(each[i] + each[i + 1]);
  } else {
    // The shell's timer counts whole milliseconds; Python's driver times finer.
    const out = execFileSync(
      "python3",
      [join(import.meta.dirname ?? new URL(".", import.meta.url).pathname, "sqlite_direct.py"), databaseUrl.slice("sqlite:".length)],
      { input: JSON.stringify(timed) },
    ).toString();
    direct = out.trim().split("\n").map(Number).slice(20);
  }

  const pct = (list, p) => {
    const s = list.slice().sort((a, b) => a - b);
    return s[Math.min(s.length - 1, Math.floor(p * s.length))];
  };
  const [a50, a95, d50, d95] = [pct(api, 0.5), pct(api, 0.95), pct(direct, 0.5), pct(direct, 0.95)];
  console.log(
    `${storage}: ${N} notes and ${M} other records filled in ${fillSeconds.toFixed(1)} s; ${queries.length} queries\n` +
      `  GET /api/search:      p50 ${a50.toFixed(2)} ms, p95 ${a95.toFixed(2)} ms\n` +
      `  index queries direct: p50 ${d50.toFixed(2)} ms, p95 ${d95.toFixed(2)} ms\n` +
      `  ratio (API / direct): p50 ${(a50 / d50).toFixed(2)}, p95 ${(a95 / d95).toFixed(2)}`,
  );
} finally {
  await service.stop();
}
