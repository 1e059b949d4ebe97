// Drives the benchmark page in chromium and prints the measurements and ratios.
import { chromium } from "../../web/node_modules/playwright-core/index.mjs";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const dir = process.argv[2];
const chromiumPath =
  process.env.QV_CHROMIUM ??
  ["chromium", "chromium-browser"]
    .map((n) => {
      try {
        return execFileSync("sh", ["-c", `command -v ${n}`], {
          encoding: "utf8",
        }).trim();
      } catch {
        return "";
      }
    })
    .find((p) => p);
const profile = mkdtempSync(join(tmpdir(), "qv-bench-md-"));
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: chromiumPath,
  headless: true,
  args: [
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-quic",
  ],
});
try {
  const page = browser.pages()[0] ?? (await browser.newPage());
  await page.goto("file://" + join(dir, "index.html"));
  await page.waitForFunction(() => "bench" in window);

  const r = await page.evaluate(() => window.bench.benchRender(500_000, 5));
  console.log(
    `render ${r.chars} characters: ours ${r.ours.toFixed(1)} ms, markdown-it ${r.reference.toFixed(1)} ms, ratio ${(r.ours / r.reference).toFixed(2)}`,
  );
  console.log(
    `render ${r.chars} characters: ours ${r.ours.toFixed(1)} ms, plain unified pipeline (remark-parse, remark-gfm, remark-rehype, rehype-stringify) ${r.pipeline.toFixed(1)} ms, ratio ${(r.ours / r.pipeline).toFixed(2)}`,
  );
  console.log(
    `re-render after a one-line edit: ${r.edited.toFixed(1)} ms, against the plain pipeline's whole render ${(r.edited / r.pipeline).toFixed(2)}`,
  );

  const typing = {};
  const names = {
    plain: "plain markdown",
    source: "note editor, Source",
    live: "note editor, Live Preview",
  };
  for (const mode of ["plain", "source", "live"]) {
    const lines = await page.evaluate(
      (m) => window.bench.mountEditor(10_000, m),
      mode,
    );
    await page.waitForTimeout(300);
    for (let i = 0; i < 150; i++) {
      await page.keyboard.type(i % 10 === 9 ? " " : "x");
      await page.waitForTimeout(15);
    }
    await page.waitForTimeout(200);
    const t = (typing[mode] = await page.evaluate(() =>
      window.bench.typingLatency(),
    ));
    console.log(
      `typing in a ${lines}-line note (${names[mode]}): ${t.count} keys, p50 ${t.p50.toFixed(1)} ms, p95 ${t.p95.toFixed(1)} ms`,
    );
  }
  console.log(
    `typing latency ratio against plain markdown (p50): Source ${(typing.source.p50 / typing.plain.p50).toFixed(2)}, Live Preview ${(typing.live.p50 / typing.plain.p50).toFixed(2)}`,
  );
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
