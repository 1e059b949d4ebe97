import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  checkAccessibility,
  launchBrowser,
  newEmail,
  pageApi,
  signIn,
  startService,
} from "./harness.mjs";

// Timers against a real service, with the page clock driven by the test: a preset made on the
// form, a pomodoro that survives a reload and shows one clock in two tabs, one alarm in the
// last-clicked tab, Finish in two tabs saving once, and Finish offline saving once back online.

let service;
let browser;
const shots = process.env.QV_SHOTS;
const t0 = new Date("2026-03-02T09:00:00Z").getTime();

before(async () => {
  service = await startService();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await service?.stop();
});

// Counts oscillator starts per page, so a test can tell which tab sounded.
function countTones() {
  window.__tones = 0;
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (...args) {
    window.__tones++;
    return start.apply(this, args);
  };
}

async function signedInContext(tag) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 900 },
    reducedMotion: "reduce",
  });
  await context.addInitScript(countTones);
  const page = await context.newPage();
  await page.clock.install({ time: t0 });
  await signIn(page, service, newEmail(tag));
  return { context, page };
}

async function minutesMetric(page, name) {
  const units = await pageApi(page, "GET", "/api/units?q=min");
  const unit = units.body.items.find((u) => u.code === "min");
  const r = await pageApi(page, "POST", "/api/metrics", {
    name,
    unitId: unit.id,
    allowMultiplePerDay: true,
  });
  assert.equal(r.status, 201);
  return r.body;
}

async function entries(page, metricId) {
  return (await pageApi(page, "GET", `/api/metrics/${metricId}/logs`)).body.items;
}

async function shot(page, name) {
  if (shots) await page.screenshot({ path: `${shots}/${name}.png`, fullPage: true });
}

describe("timers", () => {
  it("a preset made on the form starts a pomodoro that survives a reload, shows one clock in two tabs and saves once", async () => {
    const { context, page } = await signedInContext("timers");
    const reading = await minutesMetric(page, "Reading");
    await page.goto(`${service.origin}/timers`);
    await page.getByText("No timers yet.").waitFor();
    await checkAccessibility(page, "idle timers");
    await shot(page, "timers-idle");

    // The digit field: 9, 0, 0 reads 9 minutes on the countdown.
    await page.getByLabel("Countdown length").focus();
    await page.keyboard.type("900");
    await page.getByRole("button", { name: /Countdown 9 min/ }).waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: /Countdown 10 min/ }).waitFor();

    // The preset form: its messages, then a linked pomodoro.
    await page.getByRole("link", { name: "New timer" }).first().click();
    await page.getByRole("heading", { name: "New timer" }).waitFor();
    await page.getByLabel("Focus (min)").fill("0");
    await page.getByLabel("Sessions per cycle").fill("101");
    await page.getByRole("button", { name: "Save timer" }).click();
    await page.getByText("Give the timer a name.").first().waitFor();
    await page.getByText("Enter the focus length.").first().waitFor();
    await page.getByText("At most 100 sessions.").first().waitFor();
    await page.getByLabel("Name").fill("Deep reading");
    await page.getByLabel("Focus (min)").fill("25");
    await page.getByLabel("Sessions per cycle").fill("4");
    await page.getByLabel("A duration metric").check();
    await page.getByLabel("Reading").check();
    await checkAccessibility(page, "preset form");
    await shot(page, "timers-form");
    await page.getByRole("button", { name: "Save timer" }).click();
    await page.waitForURL(`${service.origin}/timers`);
    await page
      .getByRole("button", {
        name: /Deep reading.*Pomodoro: 25 min focus, 5 min break, tracks Reading/,
      })
      .click();

    await page.getByText("Focus · 1 of 4").waitFor();
    await page.getByText("25:00").first().waitFor();
    await page.clock.runFor(10 * 60_000);
    await page.getByText("15:00").first().waitFor();
    await page.getByText("10 min of focus so far").waitFor();
    assert.match(await page.title(), /^15:00 · Focus · 1 of 4/);
    await checkAccessibility(page, "running pomodoro");
    await shot(page, "timers-running");

    // The page is closed for 2 h 20 min in all: it reopens 10 minutes into round 1 of the next cycle.
    await page.close();
    await new Promise((r) => setTimeout(r, 50));
    const again = await context.newPage();
    await again.clock.install({ time: t0 + 140 * 60_000 });
    await again.goto(`${service.origin}/timers`);
    await again.getByText("Focus · 1 of 4").waitFor();
    await again.getByText("15:00").first().waitFor();
    await again.getByText("1 h 50 min of focus so far").waitFor();

    // A second tab shows the same clock, also in the navigation.
    const second = await context.newPage();
    await second.clock.install({ time: t0 + 140 * 60_000 });
    await second.goto(`${service.origin}/account`);
    await second.getByRole("link", { name: /Timers 15:00/ }).waitFor();

    // Finish in both tabs while the first tab's save is still on its way: one entry of 110 minutes.
    await second.goto(`${service.origin}/timers`);
    let release;
    const held = new Promise((r) => (release = r));
    await again.route("**/api/metrics/*/logs", async (route) => {
      await held;
      await route.continue();
    });
    await again.getByRole("button", { name: "Finish and save" }).click();
    await again.getByRole("button", { name: "Saving…" }).waitFor();
    await second.getByRole("button", { name: "Finish and save" }).click();
    await second.getByText("Saved 1 h 50 min on Reading.").waitFor();
    release();
    await again.getByText("Saved 1 h 50 min on Reading.").waitFor();
    const saved = await entries(again, reading.id);
    assert.equal(saved.length, 1);
    assert.ok(Math.abs(Number(saved[0].value) - 110) < 0.2, String(saved[0].value));
    await shot(again, "timers-saved");
    await again.getByRole("link", { name: "View entry" }).click();
    await again.waitForURL(new RegExp(`/metrics/${reading.id}/logs/${saved[0].id}/edit`));

    // Edit, then delete the preset through the shared dialog.
    await again.goto(`${service.origin}/timers`);
    await again.getByRole("button", { name: "Edit", exact: true }).click();
    await again.getByText("Choose a timer to edit or delete it.").waitFor();
    await again.getByRole("link", { name: /Deep reading/ }).click();
    await again.getByRole("heading", { name: "Edit timer" }).waitFor();
    assert.equal(await again.getByLabel("Focus (min)").inputValue(), "25");
    await again.getByRole("button", { name: "Delete", exact: true }).click();
    await again.getByRole("alertdialog").getByRole("button", { name: "Delete timer" }).click();
    await again.getByText("Deleted timer “Deep reading”.").waitFor();
    await again.getByText("No timers yet.").waitFor();
    await context.close();
  });

  it("an alarm pending in two tabs sounds only in the last-clicked one, and stops in both", async () => {
    const { context, page } = await signedInContext("alarm");
    await page.goto(`${service.origin}/timers`);
    await page.getByLabel("Countdown length").focus();
    await page.keyboard.type("5");
    await page.keyboard.press("Enter");
    await page.getByText("00:05").first().waitFor();
    const other = await context.newPage();
    await other.goto(`${service.origin}/account`);
    await other.getByRole("link", { name: /Timers 00:0\d/ }).waitFor();
    await other.locator("main").click({ position: { x: 5, y: 5 } });
    await other.waitForTimeout(200);
    await page.evaluate(() => (window.__tones = 0));
    await other.evaluate(() => (window.__tones = 0));
    await page.clock.runFor(6000);
    await other.clock.runFor(6000);
    for (const p of [page, other])
      await p.getByRole("alert").filter({ hasText: "Time's up" }).waitFor();
    await other.waitForFunction(() => window.__tones >= 3);
    assert.equal(await page.evaluate(() => window.__tones), 0);
    await checkAccessibility(other, "alarm banner");
    await shot(other, "timers-alarm");
    await other.getByRole("button", { name: "Stop alarm" }).click();
    for (const p of [page, other])
      await p.getByRole("button", { name: "Stop alarm" }).waitFor({ state: "detached" });
    await page.getByText("Time's up").first().waitFor();

    // The palette's timer commands, from another page: discard the finished one, start a
    // stopwatch, pause it.
    await page.getByRole("button", { name: "Discard" }).click();
    await page.getByRole("button", { name: "Yes, discard" }).click();
    await page.getByRole("button", { name: /Stopwatch/ }).waitFor();
    await other.reload();
    await other.locator("main h1").first().waitFor();
    const palette = other.getByRole("dialog", { name: "Search" });
    const runCommand = async (text, title) => {
      await other.keyboard.press("Control+K");
      await palette.getByRole("combobox", { name: "Search" }).fill(`>${text}`);
      await other.waitForFunction(
        (t) =>
          document.querySelector('[role="option"][aria-selected="true"]')?.textContent?.includes(t),
        title,
      );
      await other.keyboard.press("Enter");
      await palette.waitFor({ state: "hidden" });
    };
    await runCommand("start a stopw", "Start a stopwatch");
    await other.getByRole("link", { name: /Timers 00:00/ }).waitFor();
    await page.getByText("Stopwatch", { exact: true }).waitFor();
    await runCommand("pause or res", "Pause or resume the timer");
    await page.getByText("Stopwatch · Paused").waitFor();
    await context.close();
  });

  it("Finish with the answer lost and then offline keeps the run and saves it once back online", async () => {
    const { context, page } = await signedInContext("offline");
    const focus = await minutesMetric(page, "Focus");
    // The settings page's Timer section sets the quick starts.
    await page.goto(`${service.origin}/account/settings`);
    await page.getByLabel("Length (min)").fill("7");
    await page.getByLabel("Length (min)").press("Tab");
    await page.getByLabel("Sessions", { exact: true }).fill("2");
    await page.getByLabel("Sessions", { exact: true }).press("Tab");
    await checkAccessibility(page, "settings");
    await page.getByRole("link", { name: /^Timers/ }).click();
    await page.getByRole("button", { name: /Countdown 7 min/ }).waitFor();
    await page.getByRole("button", { name: /Pomodoro 25 min focus, 5 min break, ×2/ }).waitFor();
    await page.getByRole("button", { name: /Stopwatch/ }).click();
    await page.getByText("Link to a project or metric").click();
    await page.getByLabel("A duration metric").check();
    await page.getByLabel("Focus", { exact: true }).check();
    await page.getByRole("button", { name: "Link", exact: true }).click();
    await page.getByText("Change what this is linked to").waitFor();
    await page.clock.runFor(30 * 60_000);
    await page.getByText("30 min of focus so far").waitFor();

    // The first save reaches the service but its answer is lost; the retries find no network.
    await page.route("**/api/metrics/*/logs", async (route) => {
      await route.fetch();
      await context.setOffline(true);
      await route.abort("internetdisconnected");
    });
    await page.getByRole("button", { name: "Finish and save" }).click();
    await page.getByText("Not saved yet: it saves when you're back online.").waitFor();
    await page.getByText("Stopwatch · Paused").waitFor();
    await page.unroute("**/api/metrics/*/logs");
    await shot(page, "timers-offline");
    await context.setOffline(false);
    await page.getByText("Saved 30 min on Focus.").waitFor();
    const saved = await entries(page, focus.id);
    assert.equal(saved.length, 1);
    assert.ok(Math.abs(Number(saved[0].value) - 30) < 0.2, String(saved[0].value));
    await context.close();
  });
});
