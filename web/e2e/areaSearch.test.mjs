// The landed areas in the frame: Ctrl+K finds a metric and a schedule by a word of their names
// and Enter opens each, and the dashboard shows a tile for every area.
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

// Opens the palette, types the word, moves the highlight to the hit and opens it with Enter.
async function openHit(page, word, title, label) {
  await page.keyboard.press("Control+K");
  const input = palette(page).getByRole("combobox", { name: "Search" });
  await input.waitFor();
  await input.fill(word);
  const hit = palette(page).getByRole("option").filter({ hasText: title });
  await hit.waitFor();
  assert.match(await hit.textContent(), new RegExp(label));
  const rows = await palette(page).getByRole("option").count();
  for (let i = 0; i < rows && !(await selected(page).textContent()).includes(title); i++) {
    await page.keyboard.press("ArrowDown");
  }
  assert.match(await selected(page).textContent(), new RegExp(title));
  await page.keyboard.press("Enter");
  await palette(page).waitFor({ state: "detached" });
}

it(
  "a metric and a schedule are found by a word and opened; each area has its tile",
  { timeout: 90000 },
  async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await signIn(page, service, newEmail("areas"));
    assert.equal((await pageApi(page, "POST", "/api/onboarding", { answers: {} })).status, 200);
    const units = (await pageApi(page, "GET", "/api/units?limit=100")).body.items;
    const metric = await pageApi(page, "POST", "/api/metrics", {
      name: "Resting pulse",
      unitId: units.find((u) => u.code === "count").id,
    });
    assert.equal(metric.status, 201);
    const today = new Date().toISOString().slice(0, 10);
    const schedule = await pageApi(page, "POST", "/api/schedules", {
      kind: "task",
      name: "Piano practice",
      freq: "week",
      interval: 1,
      byWeekday: [1],
      byMonthday: [],
      timeOfDay: null,
      endsOn: null,
      startsOn: today,
    });
    assert.equal(schedule.status, 201);

    await page.goto(service.origin + "/");
    await page.getByRole("heading", { name: "Modules" }).waitFor();
    for (const [label, link] of [
      ["Diagrams", "/diagrams"],
      ["Schedule", "/schedule"],
      ["Metrics", "/metrics"],
      ["Goals", "/goals"],
    ]) {
      const tile = page.locator(`.dashboard .tile[data-link="${link}"]`);
      await tile.waitFor();
      assert.equal(await tile.locator("strong").textContent(), label);
    }
    await checkAccessibility(page, "dashboard with every area");

    await openHit(page, "pulse", "Resting pulse", "Metric");
    await page.waitForURL(`${service.origin}/metrics/${metric.body.id}`);
    await page.getByRole("heading", { name: "Resting pulse" }).first().waitFor();

    await openHit(page, "piano", "Piano practice", "Schedule");
    await page.waitForURL(`${service.origin}/schedule/${schedule.body.id}/edit`);
    await checkAccessibility(page, "schedule opened from the palette");
    await context.close();
  },
);
