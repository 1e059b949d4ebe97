// Fitness in the frame: its tile, a plan found with Ctrl+K and opened with Enter, a workout
// schedule saved through the form with that plan, and the help for the plan page.
import { after, before, it } from "node:test";
import assert from "node:assert/strict";
import {
  checkAccessibility,
  launchBrowser,
  newEmail,
  pageApi,
  signIn,
  startService,
} from "./harness.mjs";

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

const palette = (page) => page.getByRole("dialog", { name: "Search" });
const selected = (page) => palette(page).locator('[role="option"][aria-selected="true"]');

it(
  "a workout plan is found and opened from the palette, and a workout schedule names it",
  { timeout: 90000 },
  async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await signIn(page, service, newEmail("fitness-wiring"));
    const setup = await pageApi(page, "POST", "/api/onboarding", {
      answers: { split: "upper_lower" },
    });
    assert.equal(setup.status, 200, JSON.stringify(setup.body));
    const plans = (await pageApi(page, "GET", "/api/workout-plans")).body.items;
    const upper = plans.find((p) => p.name === "Upper body");
    assert.ok(upper, JSON.stringify(plans));

    await page.goto(service.origin + "/");
    const tile = page.locator('.dashboard .tile[data-link="/fitness"]');
    await tile.waitFor();
    assert.equal(await tile.locator("strong").textContent(), "Fitness");

    await page.keyboard.press("Control+K");
    await palette(page).getByRole("combobox", { name: "Search" }).fill("upper");
    const hit = palette(page).getByRole("option").filter({ hasText: "Upper body" });
    await hit.waitFor();
    assert.match(await hit.textContent(), /Workout plan/);
    const rows = await palette(page).getByRole("option").count();
    for (let i = 0; i < rows && !(await selected(page).textContent()).includes("Upper body"); i++)
      await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await page.waitForURL(`${service.origin}/fitness/plans/${upper.id}/edit`);
    await page.getByRole("heading", { name: "Edit plan" }).waitFor();

    await page.goto(`${service.origin}/schedule/create`);
    await page.getByRole("heading", { name: "New schedule" }).waitFor();
    await page.getByLabel("I plan to").selectOption("workout");
    await page.getByRole("option", { name: "Upper body" }).waitFor({ state: "attached" });
    await page.getByLabel("Plan", { exact: true }).selectOption({ label: "Upper body" });
    await checkAccessibility(page, "workout schedule form");
    await page.getByRole("button", { name: "Save" }).click();
    await page.waitForURL((u) => u.pathname === "/schedule");
    const schedules = (await pageApi(page, "GET", "/api/schedules")).body.items;
    assert.deepEqual(
      schedules.map((s) => [s.kind, s.name, s.planId]),
      [["workout", "Work out", upper.id]],
    );

    await page.goto(`${service.origin}/docs/fitness/plans`);
    await page.getByRole("heading", { name: "Plans", level: 1 }).waitFor();
    await checkAccessibility(page, "fitness help");
    await context.close();
  },
);
