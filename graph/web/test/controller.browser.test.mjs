// The graph controller in Chromium: start-up, the performance readout, and
// the "unsupported" fallback without WebGPU.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launch } from "./browser.mjs";
import { serve } from "./serve.mjs";
import { paths } from "./paths.mjs";

const { web } = paths();
let server;
before(async () => (server = await serve(web)));
after(async () => server?.close());

test("with WebGPU the controller starts the worker and shows the readout", async () => {
  const b = await launch({ webgpu: true });
  try {
    const page = await b.context.newPage();
    await page.goto(server.url + "controller-page.html");
    await page.waitForFunction(() => window.graphPage.hud().includes("nodes"), null, {
      timeout: 20000,
    });
    const hud = await page.evaluate(() => window.graphPage.hud());
    assert.match(hud, /^\d+ fps · \d+\.\d ms · (\d+ MB · )?120 nodes · \d+ links$/);
    assert.equal(await page.evaluate(() => window.graphPage.fallback()), null);
    assert.equal(await page.evaluate(() => window.graphPage.canvasRole()), "application");
    assert.equal(await page.evaluate(() => window.graphPage.workers()), 1);
    // Still running a while later: the device was not lost.
    await page.waitForTimeout(2000);
    assert.equal(await page.evaluate(() => window.graphPage.fallback()), null);
  } finally {
    await b.close();
  }
});

test("without WebGPU the fallback text replaces the canvas and no worker starts", async () => {
  const b = await launch({ webgpu: false });
  try {
    const page = await b.context.newPage();
    await page.goto(server.url + "controller-page.html");
    await page.waitForFunction(() => window.graphPage.fallback() !== null, null, {
      timeout: 20000,
    });
    assert.equal(
      await page.evaluate(() => window.graphPage.fallback()),
      "Graph unavailable — this browser can't run the WebGPU renderer. The notes it shows are still listed for keyboard and screen readers.",
    );
    assert.equal(await page.evaluate(() => window.graphPage.canvasRole()), null);
    assert.equal(await page.evaluate(() => window.graphPage.workers()), 0, "no worker started");
    const warnings = await page.evaluate(() =>
      window.graphPage.log.filter((l) => l.kind === "warn"),
    );
    assert.ok(
      warnings.some((w) =>
        /^graph: renderer unavailable \(unsupported: .*\); showing the fallback$/.test(w.value),
      ),
      JSON.stringify(warnings),
    );
  } finally {
    await b.close();
  }
});
