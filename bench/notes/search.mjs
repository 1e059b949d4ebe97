// Notes: bulk creation and search over generated notes, each beside its anchor
// measured in the same run on the same data.
//
// Fill: N notes created through the API by 16 concurrent clients (notes/s),
// against the sqlite3 shell inserting the same rows, one transaction per note,
// with the same durability (WAL, synchronous=FULL).
//
// Search: GET /api/notes/search for a fixed mix of queries (p50, p95 per kind
// and overall), against the same match-and-rank query run directly by sqlite3
// or psql on the service's own database, printed as a ratio.
//
// Run with QV_SERVICE_BIN (and, for PostgreSQL, QV_TEST_STORAGE=postgres
// QV_PG_ADMIN_URL=...); bench/notes/run.sh sets them. QV_BENCH_NOTES sets N
// (default 20000; 100000 is the figure that matters).
import http from "node:http";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startService, signedInClient, storage } from "../../service/tests/api/support.mjs";

const N = Number(process.env.QV_BENCH_NOTES ?? 20000);
const CONCURRENCY = 16;
const LIMIT = 30;
const REPEAT = 10;

// A deterministic generator, so every run searches the same notes.
let seed = 42;
const rand = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
const vocabulary = Array.from({ length: 20000 }, (_, i) => `w${i.toString(36)}${"aeiou"[i % 5]}n`);
const zipf = () => vocabulary[Math.min(vocabulary.length - 1, Math.floor(Math.pow(rand(), 3) * vocabulary.length))];
const sentence = (n) => Array.from({ length: n }, zipf).join(" ");

// Plain keep-alive HTTP, so the client is not what limits the rate.
const agent = new http.Agent({ keepAlive: true, maxSockets: CONCURRENCY });
function call(service, cookie, method, path, body) {
  return new Promise((resolve, reject) => {
    const payload = body === undefined ? undefined : Buffer.from(JSON.stringify(body));
    const req = http.request(
      {
        agent,
        host: "127.0.0.1",
        port: service.port,
        method,
        path,
        headers: {
          cookie,
          ...(payload ? { "content-type": "application/json", "content-length": payload.length } : {}),
        },
      },
      (res) => {
        const chunks = [];
        res.on("data", (c) => chunks.push(c));
        res.on("end", () => resolve({ status: res.statusCode, text: Buffer.concat(chunks).toString() }));
      },
    );
    req.on("error", reject);
    req.end(payload);
  });
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
const summary = (times) => {
  const s = [...times].sort((a, b) => a - b);
  return { p50: percentile(s, 0.5), p95: percentile(s, 0.95) };
};
const ms = (x) => x.toFixed(1);
// Below the shell's millisecond timer an anchor reads 0: no ratio then.
const ratio = (ours, theirs) => (theirs > 0 ? `${(ours / theirs).toFixed(2)}x` : "n/a (anchor under 0.1 ms)");

const queries = [];
for (let i = 0; i < 50; i++) queries.push({ kind: "common word", q: vocabulary[i * 7] });
for (let i = 0; i < 50; i++) queries.push({ kind: "rare word", q: vocabulary[15000 + i * 13] });
for (let i = 0; i < 50; i++) queries.push({ kind: "two words", q: `${vocabulary[i]} ${vocabulary[i + 100]}` });
for (let i = 0; i < 25; i++) queries.push({ kind: "3-letter prefix", q: vocabulary[i * 11].slice(0, 3) });
for (let i = 0; i < 25; i++) queries.push({ kind: "tag filter", q: `${vocabulary[i * 5]} tag:ten` });

// The query words as the service reads them: the last one also as a prefix.
const wordsOf = (q) => q.split(" ").filter((w) => !w.startsWith("tag:"));
const tagged = (q) => q.includes("tag:ten");
const sqlText = (s) => `'${s.replaceAll("'", "''")}'`;

function sqliteAnchorQuery(q, accountId) {
  const words = wordsOf(q);
  const match = words.map((w, i) => `"${w}"${i === words.length - 1 ? "*" : ""}`).join(" ");
  const tag = tagged(q)
    ? " JOIN note_tag_assignments a ON a.note_id = n.id JOIN note_tags t ON t.id = a.tag_id AND t.name = 'ten'"
    : "";
  return (
    `SELECT n.id FROM notes_fts JOIN notes n ON n.seq = notes_fts.rowid${tag}` +
    ` WHERE notes_fts MATCH ${sqlText(match)} AND n.account_id = ${sqlText(accountId)} AND n.deleted_at IS NULL` +
    ` ORDER BY bm25(notes_fts, 10.0, 4.0, 1.0), n.updated_at DESC, n.id LIMIT ${LIMIT};`
  );
}

function postgresAnchorQuery(q, accountId) {
  const words = wordsOf(q);
  const expression = words.map((w, i) => `${w}${i === words.length - 1 ? ":*" : ""}`).join(" & ");
  const tag = tagged(q)
    ? " JOIN note_tag_assignments a ON a.note_id = n.id JOIN note_tags t ON t.id = a.tag_id AND t.name = 'ten'"
    : "";
  return (
    `SELECT n.id FROM notes n${tag} WHERE n.search @@ to_tsquery('simple', ${sqlText(expression)})` +
    ` AND n.account_id = ${sqlText(accountId)} AND n.deleted_at IS NULL` +
    ` ORDER BY ts_rank(n.search, to_tsquery('simple', ${sqlText(expression)})) DESC, n.updated_at DESC, n.id LIMIT ${LIMIT};`
  );
}

// Runs the anchor queries in one database session (warm, like the service's
// connections) and reads each statement's own time.
function anchorTimes(service, accountId) {
  if (storage === "postgres") {
    const url = service.args[service.args.indexOf("--database") + 1];
    const statements = queries.map(({ q }) => postgresAnchorQuery(q, accountId));
    const script = ["\\timing on", ...statements, ...statements].join("\n");
    const out = execFileSync("psql", [url, "-q", "-X", "-o", "/dev/null", "-f", "-"], { input: script, maxBuffer: 1 << 26 }).toString();
    const times = [...out.matchAll(/Time: ([\d.]+) ms/g)].map((m) => Number(m[1]));
    return times.slice(statements.length);
  }
  // The shell's timer counts whole milliseconds: the mix runs REPEAT times over
  // (each query once per pass, as ours run) and a statement's time is its mean.
  const db = join(service.dataDir, "quorvantis.db");
  const statements = queries.map(({ q }) => sqliteAnchorQuery(q, accountId));
  const passes = Array.from({ length: REPEAT }, () => statements).flat();
  const script = [".output /dev/null", ...statements, ".timer on", ...passes].join("\n");
  const run = spawnSync("sqlite3", ["-readonly", db], { input: script, maxBuffer: 1 << 26 });
  const each = [...run.stdout.toString().matchAll(/Run Time: real ([\d.]+)/g)].map((m) => Number(m[1]) * 1000);
  if (each.length !== passes.length) throw new Error(`sqlite3 anchor: ${run.stderr}`);
  return queries.map((_, i) => {
    let sum = 0;
    for (let pass = 0; pass < REPEAT; pass++) sum += each[pass * queries.length + i];
    return sum / REPEAT;
  });
}

// The sqlite3 shell inserting the rows the service wrote, one transaction per
// note (the note, its search index through the same triggers, its tags), into
// a fresh copy of the schema.
function sqliteFillAnchor(service) {
  const source = join(service.dataDir, "quorvantis.db");
  const dir = mkdtempSync(join(tmpdir(), "qv-bench-fill-"));
  try {
    const target = join(dir, "anchor.db");
    const schema = execFileSync("sqlite3", [source, ".schema --nosys"], { maxBuffer: 1 << 26 }).toString();
    const dump = (sql) => execFileSync("sqlite3", [source, ".mode insert", sql], { maxBuffer: 1 << 30 }).toString();
    const setup = [
      "PRAGMA journal_mode = WAL;",
      schema.replace(/CREATE TABLE sqlite_sequence\([^)]*\);/, ""),
      "DROP TRIGGER IF EXISTS accounts_templates_folder;",
      "BEGIN;",
      dump("SELECT * FROM accounts").replaceAll('INSERT INTO "table"', "INSERT INTO accounts"),
      dump("SELECT * FROM note_folders").replaceAll('INSERT INTO "table"', "INSERT INTO note_folders"),
      dump("SELECT * FROM note_tags").replaceAll('INSERT INTO "table"', "INSERT INTO note_tags"),
      "COMMIT;",
    ].join("\n");
    execFileSync("sqlite3", [target], { input: setup, maxBuffer: 1 << 30 });
    const notes = dump("SELECT * FROM notes ORDER BY seq").replaceAll('INSERT INTO "table"', "INSERT INTO notes").split("\n");
    const tags = new Map();
    for (const line of dump("SELECT * FROM note_tag_assignments").split("\n")) {
      const m = /^INSERT INTO "table" VALUES\('[^']*','([^']*)'/.exec(line);
      if (m) tags.set(m[1], (tags.get(m[1]) ?? "") + line.replace('INSERT INTO "table"', "INSERT INTO note_tag_assignments") + "\n");
    }
    const perNote = [];
    for (const line of notes) {
      if (!line.startsWith("INSERT")) continue;
      const id = /^INSERT INTO notes VALUES\(\d+,'([^']*)'/.exec(line)[1];
      perNote.push(`BEGIN IMMEDIATE;\n${line}\n${tags.get(id) ?? ""}COMMIT;`);
    }
    const script = join(dir, "fill.sql");
    writeFileSync(script, ["PRAGMA synchronous = FULL;", "PRAGMA foreign_keys = ON;", ...perNote].join("\n"));
    const t0 = process.hrtime.bigint();
    execFileSync("sqlite3", [target, `.read ${script}`]);
    const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
    return { seconds, notes: perNote.length };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const service = await startService();
try {
  const ada = await signedInClient(service);
  const cookie = [...ada.cookies].map(([k, v]) => `${k}=${v}`).join("; ");
  const bodies = Array.from({ length: N }, (_, i) => ({
    title: `${sentence(3)} ${i}`,
    body: `${sentence(40)}\n\n${sentence(40)}`,
    tags: i % 10 === 0 ? ["ten"] : [],
  }));
  const started = process.hrtime.bigint();
  let next = 0;
  async function worker() {
    while (next < N) {
      const r = await call(service, cookie, "POST", "/api/notes", bodies[next++]);
      if (r.status !== 200) throw new Error(`${r.status} ${r.text}`);
    }
  }
  await Promise.all(Array.from({ length: CONCURRENCY }, worker));
  const fillSeconds = Number(process.hrtime.bigint() - started) / 1e9;

  const path = (q) => `/api/notes/search?q=${encodeURIComponent(q)}&limit=${LIMIT}`;
  // One pass over the whole mix warms the caches, as the anchor's repeats do.
  for (const { q } of queries) await call(service, cookie, "GET", path(q));
  const ours = [];
  for (const { q } of queries) {
    const t0 = process.hrtime.bigint();
    const r = await call(service, cookie, "GET", path(q));
    ours.push(Number(process.hrtime.bigint() - t0) / 1e6);
    if (r.status !== 200) throw new Error(`${r.status} ${r.text}`);
  }
  const theirs = anchorTimes(service, ada.account.id);

  let fillLine = `${storage}: ${N} notes created by ${CONCURRENCY} clients in ${fillSeconds.toFixed(1)} s = ${Math.round(N / fillSeconds)} notes/s`;
  if (storage === "sqlite") {
    const anchor = sqliteFillAnchor(service);
    const rate = anchor.notes / anchor.seconds;
    fillLine += `; sqlite3, one transaction per note: ${anchor.seconds.toFixed(1)} s = ${Math.round(rate)} notes/s (ours ${(N / fillSeconds / rate).toFixed(2)}x)`;
  }
  console.log(fillLine);
  const tool = storage === "postgres" ? "psql" : "sqlite3";
  const kinds = [...new Set(queries.map((x) => x.kind)), "all"];
  for (const kind of kinds) {
    const pick = (times) => times.filter((_, i) => kind === "all" || queries[i].kind === kind);
    const a = summary(pick(ours));
    const b = summary(pick(theirs));
    console.log(
      `  search ${kind.padEnd(15)} ours p50 ${ms(a.p50).padStart(6)} p95 ${ms(a.p95).padStart(6)} ms;` +
        ` ${tool} p50 ${ms(b.p50).padStart(6)} p95 ${ms(b.p95).padStart(6)} ms;` +
        ` ratio p50 ${ratio(a.p50, b.p50)} p95 ${ratio(a.p95, b.p95)}`,
    );
  }
  // QV_BENCH_KEEP=DIR keeps the filled SQLite database there, for profiling.
  if (process.env.QV_BENCH_KEEP && storage === "sqlite") {
    execFileSync("sqlite3", [join(service.dataDir, "quorvantis.db"), `.backup ${join(process.env.QV_BENCH_KEEP, "notes.db")}`]);
  }
} finally {
  agent.destroy();
  await service.stop();
}
