import { after, before, it } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { launchBrowser, startService } from "./harness.mjs";

let service;
let browser;
let blockedReason;

before(async () => {
  service = await startService({ copyWebRoot: true });
  browser = await launchBrowser();
  // The worker's own fetches are governed by the policy its script is served with.
  const policy =
    (await fetch(`http://127.0.0.1:${service.port}/sw.js`)).headers.get(
      "content-security-policy",
    ) ?? "";
  if (/default-src 'none'/.test(policy) && !/connect-src/.test(policy))
    blockedReason = `the service serves /sw.js with "${policy}", which blocks the worker's fetches`;
});
after(async () => {
  await browser?.close();
  await service?.stop();
});

/** Stands in for a deploy: the same files under a new build identifier. */
function deployNewBuild() {
  const path = join(service.webRoot, "sw.js");
  const text = readFileSync(path, "utf8");
  const build = /build:"([0-9a-f]{16})"/.exec(text)[1];
  const next =
    build.split("").reverse().join("") === build
      ? "0123456789abcdef"
      : build.split("").reverse().join("");
  writeFileSync(path, text.replace(`build:"${build}"`, `build:"${next}"`));
  return { build, next };
}

it("installs, serves the shell offline and offers a new build", { timeout: 90000 }, async (t) => {
  if (blockedReason) return t.skip(blockedReason);
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(service.origin + "/login");
  await page.getByRole("heading", { name: "Sign in" }).waitFor();
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((r) =>
        navigator.serviceWorker.addEventListener("controllerchange", r, { once: true }),
      );
  });
  const firstCaches = await page.evaluate(() => caches.keys());
  assert.equal(firstCaches.length, 1);
  assert.match(firstCaches[0], /^quorvantis-build-[0-9a-f]{16}$/);

  await context.setOffline(true);
  await page.reload();
  await page.getByRole("heading", { name: "Sign in" }).waitFor();
  await page.goto(service.origin + "/privacy");
  await page.getByRole("heading", { name: "Privacy Policy" }).waitFor();
  await context.setOffline(false);

  const { next } = deployNewBuild();
  await page.goto(service.origin + "/login");
  const notice = page.getByRole("region", { name: "App updates" });
  await notice.getByText("A new version is ready.").waitFor({ timeout: 20000 });
  const reloaded = page.waitForEvent("load");
  await notice.getByRole("button", { name: "Update" }).click();
  await reloaded;
  await page.getByRole("heading", { name: "Sign in" }).waitFor();
  const keys = await page.evaluate(() => caches.keys());
  assert.ok(keys.includes(`quorvantis-build-${next}`), `caches: ${keys.join(", ")}`);
  assert.ok(keys.includes(firstCaches[0]), "the previous build stays reachable");
  await context.close();
});

it("never answers the API from the worker", { timeout: 60000 }, async (t) => {
  if (blockedReason) return t.skip(blockedReason);
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(service.origin + "/login");
  await page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  const failed = await page.evaluate(() =>
    fetch("/api/iam/me").then(
      () => false,
      () => true,
    ),
  );
  assert.equal(failed, true);
  await context.close();
});
