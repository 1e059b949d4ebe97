import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  accessibilityProblems,
  launchBrowser,
  newEmail,
  pageApi,
  signIn,
  startService,
} from "./harness.mjs";

// The account export against a real service: reached from the account page, requested,
// watched until ready, and downloaded as a ZIP that holds the account's note.

let service;
let browser;
const shots = process.env.QV_SHOTS;

before(async () => {
  service = await startService();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await service?.stop();
});

async function axeViolations(page) {
  const found = [];
  for (const colorScheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme, reducedMotion: "reduce" });
    await page.waitForTimeout(50);
    found.push(...(await accessibilityProblems(page)).map((p) => `${colorScheme} ${p}`));
    if (shots)
      await page.screenshot({ path: `${shots}/export-${colorScheme}.png`, fullPage: true });
  }
  await page.emulateMedia({ colorScheme: "light", reducedMotion: "no-preference" });
  return found;
}

describe("account export", () => {
  it("is requested, watched until ready and downloaded", async () => {
    const context = await browser.newContext({
      viewport: { width: 1280, height: 900 },
      reducedMotion: "reduce",
      acceptDownloads: true,
    });
    const page = await context.newPage();
    await signIn(page, service, newEmail("export"));
    const note = await pageApi(page, "POST", "/api/notes", { title: "Trip", body: "Pack boots" });
    assert.ok(note.status < 300);

    await page.goto(`${service.origin}/account`);
    await page.getByRole("link", { name: "Export", exact: true }).click();
    await page.getByRole("heading", { name: "Export your data", level: 1 }).waitFor();
    await page.getByText("No export yet.").waitFor();
    assert.deepEqual(await axeViolations(page), []);

    await page.getByRole("button", { name: "Request export" }).click();
    await page
      .getByText(/^Your export is ready: .+, no files included\. Available until /)
      .waitFor({
        timeout: 20000,
      });
    assert.deepEqual(await axeViolations(page), []);
    await page.getByRole("button", { name: "Request a new export" }).waitFor();

    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "Download" }).click(),
    ]);
    assert.match(download.suggestedFilename(), /^quorvantis-export-\d{4}-\d{2}-\d{2}\.zip$/);
    const dir = mkdtempSync(join(tmpdir(), "qv-e2e-export-"));
    try {
      const file = join(dir, "export.zip");
      await download.saveAs(file);
      const body = execFileSync("python3", [
        "-c",
        "import zipfile,sys; print(zipfile.ZipFile(sys.argv[1]).read('notes/Trip.md').decode())",
        file,
      ]).toString();
      assert.equal(body.trim(), "Pack boots");
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    await context.close();
  });
});
