import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  accessibilityProblems,
  launchBrowser,
  newEmail,
  pageApi,
  signIn,
  startService,
} from "./harness.mjs";

// Metrics and goals against a real service: a custom unit with a factor, the heat map's
// keyboard and its cells opening that day's log, a goal set from the metric page, and a
// dragged goal kept after reload.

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

async function freshPage() {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 900 },
    reducedMotion: "reduce",
  });
  const page = await context.newPage();
  await signIn(page, service, newEmail("metrics"));
  return page;
}

// axe-core's serious and critical problems in light and in dark.
async function axeViolations(page) {
  const found = [];
  for (const colorScheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme, reducedMotion: "reduce" });
    await page.waitForTimeout(50);
    found.push(...(await accessibilityProblems(page)).map((p) => `${colorScheme} ${p}`));
  }
  await page.emulateMedia({ colorScheme: "light", reducedMotion: "no-preference" });
  return found;
}

async function shot(page, name) {
  if (!shots) return;
  await page.emulateMedia({ reducedMotion: "reduce" });
  await page.screenshot({ path: `${shots}/${name}.png`, fullPage: true });
}

describe("metrics and goals", () => {
  it("a custom minutes unit logs 90 as 1 h 30 min; the heat map moves by arrows and opens a day's log; a goal is set from the metric page", async () => {
    const page = await freshPage();
    await page.goto(`${service.origin}/metrics`);
    await page.getByText("No metrics yet.").waitFor();
    assert.deepEqual(await axeViolations(page), []);
    await page.getByRole("link", { name: "New metric" }).first().click();
    await page.getByLabel("Name", { exact: true }).fill("Reading");
    await page.getByLabel("Unit", { exact: true }).selectOption({ label: "New custom unit…" });
    await page.getByLabel("Unit name").fill("My minutes");
    await page.getByLabel("Symbol").fill("min");
    await page.getByLabel("Kind").selectOption("duration");
    await page.getByLabel("How many seconds in one min?").fill("60");
    await shot(page, "metric-form");
    assert.deepEqual(await axeViolations(page), []);
    await page.getByRole("button", { name: "Create metric" }).click();
    await page.getByText("Nothing logged yet.").waitFor();
    const metricUrl = page.url();
    const metricId = metricUrl.split("/").pop();

    await page.getByRole("link", { name: "Log one" }).click();
    await page.getByLabel("Value").fill("90");
    await page.getByText("1 h 30 min").waitFor();
    await page.getByRole("button", { name: "Log", exact: true }).click();
    await page.waitForURL(metricUrl);
    await page.locator(".metric-latest strong", { hasText: "1 h 30 min" }).waitFor();

    // Older days through the API, then the heat map by keyboard.
    for (const [daysBack, value] of [
      [1, 30],
      [3, 45],
    ]) {
      const at = new Date(Date.now() - daysBack * 86400000).toISOString();
      const r = await pageApi(page, "POST", `/api/metrics/${metricId}/logs`, {
        value,
        occurredAt: at,
      });
      assert.equal(r.status, 201, JSON.stringify(r.body));
    }
    await page.reload();
    const grid = page.getByRole("group", { name: /Reading heat map, last 53 weeks/ });
    await grid.focus();
    const today = await page.evaluate(() =>
      new Intl.DateTimeFormat("en-CA", {
        timeZone: Intl.DateTimeFormat().resolvedOptions().timeZone,
      }).format(new Date()),
    );
    await page.locator(".qv-heat-cell.selected").waitFor();
    assert.equal(await page.locator(".qv-heat-cell.selected").getAttribute("data-day"), today);
    await page.keyboard.press("ArrowLeft");
    const weekBack = await page.locator(".qv-heat-cell.selected").getAttribute("data-day");
    assert.equal(new Date(`${today}T12:00Z`) - new Date(`${weekBack}T12:00Z`), 7 * 86400000);
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowUp");
    const yesterday = await page.locator(".qv-heat-cell.selected").getAttribute("data-day");
    await page
      .getByRole("status")
      .filter({ hasText: `${yesterday}: 30 min` })
      .waitFor();
    await shot(page, "metric-page");
    assert.deepEqual(await axeViolations(page), []);
    await page.keyboard.press("Enter");
    await page.waitForURL(`**/metrics/${metricId}/log?date=${yesterday}`);
    assert.equal(await page.getByLabel("When").inputValue(), `${yesterday}T12:00`);
    await page.goBack();

    // A goal from the metric page: the form is prefilled, the goal shows status, chart and heat map.
    await page.getByRole("link", { name: "Set Goal" }).click();
    await page.getByText("Tracks Reading").waitFor();
    assert.equal(await page.getByLabel("Measured as").inputValue(), "sum");
    assert.equal(await page.getByLabel("Per").inputValue(), "day");
    await page.getByLabel("Minutes").fill("40");
    await page.getByLabel("Minutes").blur();
    assert.equal(
      await page.getByLabel("Name").getAttribute("placeholder"),
      "Reading: at least 40 min per day",
    );
    await shot(page, "goal-form");
    assert.deepEqual(await axeViolations(page), []);
    await page.getByRole("button", { name: "Create goal" }).click();
    await page.getByRole("heading", { name: "Reading: at least 40 min per day" }).waitFor();
    await page.getByText("Hit this day").waitFor();
    await page.getByText("1 h 30 min of 40 min").waitFor();
    await page.getByRole("img", { name: "Recent days" }).waitFor();
    await page.getByRole("group", { name: /heat map, last 53 weeks/ }).waitFor();
    await shot(page, "goal-page");
    assert.deepEqual(await axeViolations(page), []);
    // The metric page now offers "View".
    await page.goto(metricUrl);
    await page.getByRole("link", { name: "View", exact: true }).waitFor();
  });

  it("a dragged goal keeps its place after reload", async () => {
    const page = await freshPage();
    const kg = (await pageApi(page, "GET", "/api/units?q=kg")).body.items.find(
      (u) => u.code === "kg",
    );
    const m = (await pageApi(page, "POST", "/api/metrics", { name: "Weight", unitId: kg.id })).body;
    const startsOn = new Date().toISOString().slice(0, 10);
    for (const name of ["First", "Second", "Third"]) {
      const r = await pageApi(page, "POST", "/api/goals", {
        name,
        source: "metric",
        metricId: m.id,
        measure: "last",
        targetMin: 70,
        startsOn,
      });
      assert.equal(r.status, 201, JSON.stringify(r.body));
    }
    await page.goto(`${service.origin}/goals`);
    const names = () => page.locator(".goal-card-name").allTextContents();
    await page.locator(".goal-card-name", { hasText: "Third" }).waitFor();
    assert.deepEqual(await names(), ["First", "Second", "Third"]);
    const handle = page.locator(".goal-card").nth(2).locator("[data-drag-handle]");
    const target = page.locator(".goal-card").nth(0);
    const from = await handle.boundingBox();
    const to = await target.boundingBox();
    await page.mouse.move(from.x + 5, from.y + 5);
    await page.mouse.down();
    for (let i = 1; i <= 20; i++) {
      await page.mouse.move(from.x + 5, from.y + 5 + ((to.y + 4 - from.y) * i) / 20);
      await page.waitForTimeout(20);
    }
    await page.mouse.up();
    if (process.env.QV_DEBUG) console.log(await names());
    await page.waitForFunction(
      () =>
        [...document.querySelectorAll(".goal-card-name")].map((e) => e.textContent).join() ===
        "Third,First,Second",
    );
    await page.waitForTimeout(300);
    await page.reload();
    await page.locator(".goal-card-name", { hasText: "Third" }).waitFor();
    assert.deepEqual(await names(), ["Third", "First", "Second"]);
    // The keyboard moves too.
    await page.getByRole("button", { name: "Move Second up" }).press("Enter");
    await page.waitForFunction(
      () =>
        [...document.querySelectorAll(".goal-card-name")].map((e) => e.textContent).join() ===
        "Third,Second,First",
    );
    await page.waitForTimeout(300);
    await page.reload();
    await page.locator(".goal-card-name", { hasText: "Third" }).waitFor();
    assert.deepEqual(await names(), ["Third", "Second", "First"]);
    await shot(page, "goals-list");
    assert.deepEqual(await axeViolations(page), []);
  });

  it("the flashcards page sets a study goal over flashcard reviews", async () => {
    const page = await freshPage();
    await page.goto(`${service.origin}/flashcards`);
    await page.getByRole("link", { name: "Study goal" }).click();
    await page.getByText("Tracks flashcard reviews").waitFor();
    assert.equal(await page.getByLabel("Measured as").inputValue(), "count");
    assert.equal(await page.getByLabel("Per").inputValue(), "day");
    await page.getByLabel("Amount").fill("10");
    assert.deepEqual(await axeViolations(page), []);
    await page.getByRole("button", { name: "Create goal" }).click();
    await page.getByRole("heading", { name: "Flashcard reviews: 10 cards per day" }).waitFor();
    await page.getByText("0 cards of 10 cards").waitFor();
    await page.goto(`${service.origin}/flashcards`);
    await page.getByRole("link", { name: "View", exact: true }).waitFor();
  });
});
