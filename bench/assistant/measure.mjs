// Replies streamed through the service against reading the model server
// directly, in the same run: 50 chats at once, each reply 2,000 deltas from a
// loopback chat-completions server. Each delta carries its index; the server
// notes when it sent it, the reader when it arrived, so the added delay is
// the difference between the two routes.
import { createServer } from "node:http";
import { performance } from "node:perf_hooks";
import { startService, signedInClient } from "../../service/tests/api/support.mjs";

const CHATS = Number(process.env.QV_BENCH_CHATS ?? 50);
const DELTAS = Number(process.env.QV_BENCH_DELTAS ?? 2000);

const sent = new Map(); // reply id → send times by delta index
let replies = 0;
const server = createServer(async (req, res) => {
  for await (const _ of req);
  const id = `r${replies++}`;
  const times = [];
  sent.set(id, times);
  res.writeHead(200, { "content-type": "text/event-stream" });
  for (let i = 0; i < DELTAS; i++) {
    times.push(performance.now());
    const chunk = `data: ${JSON.stringify({ choices: [{ delta: { content: `${id}:${i} ` } }] })}\n\n`;
    if (!res.write(chunk)) await new Promise((r) => res.once("drain", r));
    if (i % 50 === 49) await new Promise((r) => setImmediate(r));
  }
  res.end(`data: ${JSON.stringify({ choices: [{ delta: {}, finish_reason: "stop" }] })}\n\ndata: [DONE]\n\n`);
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const modelUrl = `http://127.0.0.1:${server.address().port}/v1`;

// Reads an event stream, noting each delta's arrival against its send time.
async function read(url, init, delays) {
  const res = await fetch(url, init);
  const decoder = new TextDecoder();
  let buffer = "";
  let count = 0;
  for await (const piece of res.body) {
    const now = performance.now();
    buffer += decoder.decode(piece, { stream: true });
    let cut;
    while ((cut = buffer.indexOf("\n\n")) >= 0) {
      const block = buffer.slice(0, cut);
      buffer = buffer.slice(cut + 2);
      const m = /(r\d+):(\d+) /.exec(block);
      if (!m) continue;
      count++;
      delays.push(now - sent.get(m[1])[Number(m[2])]);
    }
  }
  return count;
}

async function round(label, start) {
  const delays = [];
  const t0 = performance.now();
  const counts = await Promise.all(Array.from({ length: CHATS }, (_, i) => start(i, delays)));
  const seconds = (performance.now() - t0) / 1000;
  const total = counts.reduce((a, b) => a + b, 0);
  delays.sort((a, b) => a - b);
  const p95 = delays[Math.floor(delays.length * 0.95)] ?? 0;
  console.log(`${label}: ${total} deltas in ${seconds.toFixed(2)} s = ${(total / seconds).toFixed(0)}/s, p95 delay ${p95.toFixed(1)} ms`);
  return { rate: total / seconds, p95, total };
}

const service = await startService(["--assistant-url", modelUrl, "--assistant-runs", String(CHATS), "--workers", "16"]);
try {
  // Two replies at once per account: CHATS / 2 accounts.
  const clients = [];
  for (let i = 0; i < Math.ceil(CHATS / 2); i++) clients.push(await signedInClient(service));
  const direct = await round("direct", (_i, delays) =>
    read(`${modelUrl}/chat/completions`, { method: "POST", body: "{}" }, delays));
  const through = await round("through the service", (i, delays) => {
    const c = clients[Math.floor(i / 2)];
    const cookie = [...c.cookies].map(([k, v]) => `${k}=${v}`).join("; ");
    return read(`${service.base}/api/chats/stream`, {
      method: "POST",
      headers: { "content-type": "application/json", cookie },
      body: JSON.stringify({ content: `bench ${i}` }),
    }, delays);
  });
  if (through.total !== CHATS * DELTAS) throw new Error(`lost deltas: ${through.total} of ${CHATS * DELTAS}`);
  console.log(`ratio (service / direct): ${(through.rate / direct.rate).toFixed(2)}; p95 added delay ${(through.p95 - direct.p95).toFixed(1)} ms`);
} finally {
  await service.stop();
  server.close();
}
