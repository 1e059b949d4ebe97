// Ticks per second at 1,000, 5,000 and 10,000 nodes: the engine's kernels in
// Chromium (WebGPU on SwiftShader here) and d3-force-3d with matching forces
// on the same graphs in the same browser; then the ratio.
//   node graph/bench/run.mjs [sizes...]
import { join } from "node:path";
import { launch } from "../web/test/browser.mjs";
import { serve } from "../web/test/serve.mjs";
import { paths } from "../web/test/paths.mjs";

const sizes = process.argv
  .slice(2)
  .map(Number)
  .filter((n) => n > 0);
if (sizes.length === 0) sizes.push(1000, 5000, 10000);
// Few ticks at the big sizes: SwiftShader runs the kernels on the CPU.
const ticksFor = (n) => (n <= 1000 ? 20 : n <= 5000 ? 4 : 2);

const { web } = paths();
const server = await serve(web);
const browser = await launch({ webgpu: true });
const rows = [];
try {
  for (const n of sizes) {
    const page = await browser.context.newPage();
    await page.goto(server.url + "bench.html");
    const ready = await page.evaluate(() => window.graph.start());
    if (ready.type !== "backend")
      throw new Error(`no WebGPU: ${ready.message}`);
    await page.evaluate((k) => window.graph.load(k, "wiki", 0), n);
    await page.evaluate(() => window.graph.ticks(2, false)); // pipelines and caches warm
    const ticks = ticksFor(n);
    const ours = await page.evaluate(
      (t) => window.graph.ticks(t, false),
      ticks,
    );
    const oursMs = ours.ms / ticks;
    const d3Exact = await page.evaluate(
      ([k, t]) => window.d3TickMs(k, t, 0),
      [n, ticks],
    );
    const d3Tree = await page.evaluate(
      ([k, t]) => window.d3TickMs(k, t, 0.9),
      [n, ticks],
    );
    rows.push({ n, ticks, oursMs, d3Exact, d3Tree });
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}

const tps = (ms) => (1000 / ms).toFixed(2).padStart(9);
console.log(
  "nodes   ticks  engine t/s  d3 exact t/s  ratio  d3 theta 0.9 t/s  ratio",
);
for (const r of rows) {
  console.log(
    `${String(r.n).padStart(5)}  ${String(r.ticks).padStart(5)}  ${tps(r.oursMs)}   ${tps(r.d3Exact)}    ` +
      `${(r.d3Exact / r.oursMs).toFixed(2).padStart(5)}  ${tps(r.d3Tree)}        ${(r.d3Tree / r.oursMs).toFixed(2).padStart(5)}`,
  );
}
console.log(
  "ratio: engine ticks per second / d3-force-3d ticks per second, same graph, same browser",
);
