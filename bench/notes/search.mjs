// Search latency over generated notes: fills one account with N notes through
// the API, then times GET /api/notes/search for a fixed mix of queries and
// prints p50 and p95. Run with QV_SERVICE_BIN (and, for PostgreSQL,
// QV_TEST_STORAGE=postgres QV_PG_ADMIN_URL=...); bench/notes/run.sh sets them.
import { startService, signedInClient, storage } from "../../service/tests/api/support.mjs";

const N = Number(process.env.QV_BENCH_NOTES ?? 20000);
const CONCURRENCY = 16;

// A deterministic generator, so every run searches the same notes.
let seed = 42;
const rand = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
const vocabulary = Array.from({ length: 20000 }, (_, i) => `w${i.toString(36)}${"aeiou"[i % 5]}n`);
const zipf = () => vocabulary[Math.min(vocabulary.length - 1, Math.floor(Math.pow(rand(), 3) * vocabulary.length))];
const sentence = (n) => Array.from({ length: n }, zipf).join(" ");

const service = await startService();
try {
  const ada = await signedInClient(service);
  const started = Date.now();
  let next = 0;
  async function worker() {
    while (next < N) {
      const i = next++;
      const r = await ada.post("/api/notes", {
        title: `${sentence(3)} ${i}`,
        body: `${sentence(40)}\n\n${sentence(40)}`,
        tags: i % 10 === 0 ? ["ten"] : [],
      });
      if (r.status !== 200) throw new Error(`${r.status} ${r.text}`);
    }
  }
  await Promise.all(Array.from({ length: CONCURRENCY }, worker));
  const fillSeconds = (Date.now() - started) / 1000;

  const queries = [];
  for (let i = 0; i < 50; i++) queries.push(vocabulary[i * 7]);                 // common words
  for (let i = 0; i < 50; i++) queries.push(vocabulary[15000 + i * 13]);        // rare words
  for (let i = 0; i < 50; i++) queries.push(`${vocabulary[i]} ${vocabulary[i + 100]}`);
  for (let i = 0; i < 25; i++) queries.push(vocabulary[i * 11].slice(0, 3));    // prefixes
  for (let i = 0; i < 25; i++) queries.push(`${vocabulary[i * 5]} tag:ten`);
  for (const q of queries.slice(0, 20)) await ada.get(`/api/notes/search?q=${encodeURIComponent(q)}&limit=30`);
  const times = [];
  for (const q of queries) {
    const t0 = process.hrtime.bigint();
    const r = await ada.get(`/api/notes/search?q=${encodeURIComponent(q)}&limit=30`);
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
    if (r.status !== 200) throw new Error(`${r.status} ${r.text}`);
  }
  times.sort((a, b) => a - b);
  const at = (p) => times[Math.min(times.length - 1, Math.floor(p * times.length))];
  console.log(`${storage}: ${N} notes filled in ${fillSeconds.toFixed(1)} s;` +
    ` search over ${queries.length} queries: p50 ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms`);
} finally {
  await service.stop();
}
