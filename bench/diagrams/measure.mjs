// Drives the benchmark page in chromium and prints the measurements and ratios.
import { chromium } from "../../web/node_modules/playwright-core/index.mjs";
import { execFileSync } from "node:child_process";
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
const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  args: ["--no-first-run"],
});
try {
  const page = await browser.newPage();
  await page.goto("file://" + join(dir, "index.html"));
  await page.waitForFunction(() => "bench" in window);
  const p = await page.evaluate(() => window.bench.pan(40));
  console.log(
    `pan 10,000 elements (2,000 free strokes): ours ${p.ours.toFixed(1)} ms a frame, plain Canvas 2D ${p.reference.toFixed(1)} ms, ratio ${p.ratio.toFixed(2)}`,
  );
  const r = await page.evaluate(() => window.bench.rebase(7));
  console.log(
    `rebase a ${(r.bytes / 1e6).toFixed(1)} MB scene: ours ${r.ours.toFixed(1)} ms, JSON.parse + JSON.stringify ${r.reference.toFixed(1)} ms, ratio ${r.ratio.toFixed(2)}`,
  );
} finally {
  await browser.close();
}
