// The wasm module and its WGSL kernels in Chromium (WebGPU on SwiftShader):
// GPU ticks against the native CPU reference, drawing, hover and click, and
// the answer of a browser without WebGPU.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { launch } from "./browser.mjs";
import { serve } from "./serve.mjs";
import { paths, graphText } from "./paths.mjs";

const { web, reference, results } = paths({ reference: true });
const { prepareGraph, testGraph } = await import(join(web, "test-graphs.mjs"));

let server;
let browser;

before(async () => {
  server = await serve(web);
  browser = await launch({ webgpu: true });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function openHarness(b) {
  const page = await b.context.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.goto(server.url);
  return page;
}

// Each case exercises other kernel branches: the compact layout's masses,
// the radial shells, the ball layout's near cut-off, the flat mode and the
// kick into depth of a switch to 3D ("" keeps the start's mode).
const referenceCases = [
  { layout: "spring", mode: "", ticks: 30 },
  { layout: "compact", mode: "", ticks: 20 },
  { layout: "radial", mode: "", ticks: 20 },
  { layout: "ball", mode: "", ticks: 20 },
  { layout: "spring", mode: "2d", ticks: 20 },
  { layout: "spring", mode: "3d", ticks: 20 },
];

for (const c of referenceCases) {
  test(`GPU ticks match the CPU reference: 1,000 nodes, ${c.layout}, ${c.mode || "start"}`, async () => {
    const g = testGraph(1000, "wiki", 0);
    const prepared = prepareGraph(g.notes, g.edges, g.tagColors);
    const expected = JSON.parse(
      execFileSync(reference, [String(c.ticks), c.layout, ...(c.mode ? [c.mode] : [])], {
        input: graphText(prepared),
      }).toString(),
    ).positions;

    const page = await openHarness(browser);
    assert.equal((await page.evaluate(() => window.graph.start())).type, "backend");
    await page.evaluate(
      ([l, m]) => window.graph.load(1000, "wiki", 0, 0, l, m),
      [c.layout, c.mode],
    );
    const { positions } = await page.evaluate((n) => window.graph.ticks(n, true), c.ticks);
    await page.close();

    assert.equal(positions.length, expected.length);
    let worst = 0;
    let spread = 0;
    for (let i = 0; i < positions.length; i += 3) {
      const d = Math.hypot(
        positions[i] - expected[i],
        positions[i + 1] - expected[i + 1],
        positions[i + 2] - expected[i + 2],
      );
      worst = Math.max(worst, d);
      spread = Math.max(spread, Math.hypot(expected[i], expected[i + 1], expected[i + 2]));
    }
    // The layouts span hundreds of units; float rounding stays far below one.
    assert.ok(spread > 200, `the reference layout is spread out (${spread})`);
    assert.ok(worst < 0.05, `largest GPU/CPU difference ${worst}`);
  });
}

test("the graph draws, and hover and click report the right note", async () => {
  const page = await openHarness(browser);
  assert.equal((await page.evaluate(() => window.graph.start())).type, "backend");
  await page.evaluate(() => {
    const g = window.graph;
    const effects = {
      gradientLines: true,
      animatedLines: true,
      nodeHighlights: true,
      glowAllLines: false,
      floorGrid: true,
      labels: true,
      idleMotion: false,
      buildAnimation: true,
      hud: true,
    };
    g.send({ type: "effects", effects, lite: false, calm: true, reducedMotion: false });
    g.load(40, "wiki", 0);
    g.send({ type: "mode", mode: "2d" });
  });
  // Cool the layout at once so that nothing moves under the pointer.
  await page.evaluate(() => window.graph.ticks(400, false));
  await page.evaluate(() => window.graph.run(true));
  await page.waitForTimeout(1500);

  const png = await page.evaluate(() => window.graph.capture());
  assert.ok(png, "a capture came back");
  mkdirSync(results, { recursive: true });
  writeFileSync(join(results, "graph-2d.png"), Buffer.from(png));
  const ink = await page.evaluate(async (bytes) => {
    const bitmap = await createImageBitmap(
      new Blob([new Uint8Array(bytes)], { type: "image/png" }),
    );
    const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d");
    c.drawImage(bitmap, 0, 0);
    const d = c.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let coloured = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (Math.max(d[i], d[i + 1], d[i + 2]) - Math.min(d[i], d[i + 1], d[i + 2]) > 60) coloured++;
    }
    return coloured;
  }, png);
  assert.ok(ink > 500, `coloured pixels of nodes and links: ${ink}`);

  // The staging ring brought the cooled layout back to the CPU side, which
  // picks and places labels with it.
  const cpu = await page.evaluate(() => window.graph.cpuPositions());
  const { positions: gpu } = await page.evaluate(() => window.graph.ticks(0, true));
  let lag = 0;
  for (let i = 0; i < gpu.length; i++) lag = Math.max(lag, Math.abs(cpu[i] - gpu[i]));
  assert.ok(lag < 1e-3, `CPU snapshot differs from the GPU by ${lag}`);

  const point = await page.evaluate(() => window.graph.nodeScreen("fake-7"));
  assert.ok(point, "fake-7 is on the canvas");
  const hover = page.evaluate(() => window.graph.next("hover"));
  await page.evaluate(
    ([x, y]) =>
      window.graph.send({ type: "pointer", kind: "move", x, y, timeStamp: performance.now() }),
    point,
  );
  assert.equal((await hover).id, "fake-7");
  const open = page.evaluate(() => window.graph.next("open"));
  await page.evaluate(([x, y]) => {
    const t = performance.now();
    window.graph.send({ type: "pointer", kind: "down", x, y, timeStamp: t });
    window.graph.send({ type: "pointer", kind: "move", x: x + 2, y, timeStamp: t + 10 });
    window.graph.send({ type: "pointer", kind: "up", x: x + 2, y, timeStamp: t + 20 });
  }, point);
  assert.equal((await open).id, "fake-7");
  const errors = await page.evaluate(() =>
    window.graph.received().filter((m) => m.type === "error"),
  );
  assert.deepEqual(errors, []);
  await page.close();
});

test("without the WebGPU flags the module reports that WebGPU is unsupported", async () => {
  const plain = await launch({ webgpu: false });
  try {
    const page = await openHarness(plain);
    const answer = await page.evaluate(() => window.graph.start());
    assert.equal(answer.type, "error");
    assert.equal(answer.reason, "unsupported");
    assert.match(answer.message, /adapter:/);
  } finally {
    await plain.close();
  }
});
