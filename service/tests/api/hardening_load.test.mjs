// Descriptor exhaustion on loopback, bounded: 300 idle sockets against a
// service limited to 256 descriptors, with the connection cap sized from the
// limit and with a cap too large for it (so accepting runs out of descriptors).
import { test } from "node:test";
import assert from "node:assert/strict";
import { connect } from "node:net";
import { readFileSync } from "node:fs";
import { startService } from "./support.mjs";

const ticksPerSecond = 100; // USER_HZ on Linux

function cpuTicks(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return Number(fields[11]) + Number(fields[12]); // utime + stime
}

function openIdle(port, count) {
  return Promise.all(
    Array.from({ length: count }, () => new Promise((resolve) => {
      const socket = connect(port, "127.0.0.1");
      socket.on("error", () => {});
      socket.on("connect", () => resolve(socket));
      setTimeout(() => resolve(socket), 2000);
    })),
  );
}

async function timedRequest(base) {
  const started = performance.now();
  const r = await fetch(`${base}/api/iam/me`, { headers: { connection: "close" }, signal: AbortSignal.timeout(5000) });
  await r.text();
  return { status: r.status, ms: performance.now() - started };
}

for (const [name, extra] of [["the default cap", []], ["a cap above the descriptor limit", ["--max-connections", "1000"]]]) {
  test(`with 256 descriptors and 300 idle sockets, requests are answered (${name})`, async () => {
    const service = await startService(extra, { wrap: ["prlimit", "--nofile=256:256", "--"] });
    const sockets = [];
    try {
      sockets.push(...(await openIdle(service.port, 300)));
      await new Promise((r) => setTimeout(r, 300));
      const first = await timedRequest(service.base);
      assert.equal(first.status, 200);
      assert.ok(first.ms < 1000, `answered in ${first.ms} ms`);
      // Held a while longer: the service waits rather than spins.
      const before = cpuTicks(service.pid);
      const t0 = performance.now();
      await new Promise((r) => setTimeout(r, 1500));
      const cpu = (cpuTicks(service.pid) - before) / ticksPerSecond / ((performance.now() - t0) / 1000);
      assert.ok(cpu < 0.3, `CPU ${Math.round(cpu * 100)} %`);
      const again = await timedRequest(service.base);
      assert.equal(again.status, 200);
      assert.ok(again.ms < 1000, `answered in ${again.ms} ms`);
    } finally {
      for (const s of sockets) s.destroy();
      await service.stop();
    }
  });
}
