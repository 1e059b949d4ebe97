import { after, before, it } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, startService } from "./harness.mjs";

let service;
let browser;

before(async () => {
  service = await startService();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await service?.stop();
});

/** Stands in for the host's page library: records commands and lets the test send events. */
const scriptedBridge = () => {
  const listeners = new Map();
  window.__bridgeCalls = [];
  window.__sendHostEvent = (event, payload) =>
    (listeners.get(event) ?? []).forEach((h) => h({ event, payload }));
  window.__QUORVANTIS_HOST__ = Object.freeze({
    invoke: async (command) => {
      window.__bridgeCalls.push(command);
      if (command === "install_update") throw "the installer is missing";
      return command === "update_ready" ? true : null;
    },
    listen: async (event, handler) => {
      if (!listeners.has(event)) listeners.set(event, []);
      listeners.get(event).push(handler);
      return () =>
        listeners.set(
          event,
          (listeners.get(event) ?? []).filter((h) => h !== handler),
        );
    },
  });
};

it(
  "inside the host: navigate events move the router, quitting runs the page-hide teardown",
  { timeout: 60000 },
  async () => {
    const context = await browser.newContext();
    await context.addInitScript(scriptedBridge);
    const page = await context.newPage();
    await page.goto(service.origin + "/terms");
    await page.getByRole("heading", { name: "Terms of Service" }).waitFor();
    await page.evaluate(() => (window.__samePage = true));

    await page.waitForFunction(() => window.__bridgeCalls.includes("update_ready"));
    const notice = page.getByRole("region", { name: "App updates" });
    await notice.getByText("A new version is ready.").waitFor();
  await notice.getByRole("button", { name: "Update" }).click();
  await notice.getByText("The update could not be installed.").waitFor();
  await notice.getByRole("button", { name: "Try again" }).waitFor();
  assert.ok((await page.evaluate(() => window.__bridgeCalls)).includes("install_update"));

    await page.evaluate(() => window.__sendHostEvent("navigate", "/privacy?from=host#top"));
    await page.getByRole("heading", { name: "Privacy Policy" }).waitFor();
    assert.equal(await page.evaluate(() => window.__samePage), true, "no page load");
    assert.equal(
      await page.evaluate(() => location.pathname + location.search + location.hash),
      "/privacy?from=host#top",
    );

    const hidden = await page.evaluate(
      () =>
        new Promise((resolve) => {
          window.addEventListener("pagehide", () => resolve(true), { once: true });
          window.__sendHostEvent("quitting", null);
          setTimeout(() => resolve(false), 2000);
        }),
    );
    assert.equal(hidden, true);
    await context.close();
  },
);
