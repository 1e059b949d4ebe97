// The dashboard end to end: tiles removed, added and dragged into a new order survive a
// reload; with nothing left it says so.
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

const settingsSaved = (page) =>
  page.waitForResponse(
    (r) => r.url().endsWith("/api/account") && r.request().method() === "PATCH" && r.ok(),
  );
const tileLabels = (page) =>
  page
    .locator(".dashboard .tile[data-link]")
    .evaluateAll((tiles) => tiles.map((t) => t.querySelector("strong").textContent));

it(
  "tiles are removed, added and dragged, and the changes survive a reload",
  { timeout: 90000 },
  async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await signIn(page, service, newEmail("tiles"));
    assert.equal((await pageApi(page, "POST", "/api/onboarding", { answers: {} })).status, 200);
    await page.goto(service.origin + "/");
    await page.getByRole("heading", { name: "Modules" }).waitFor();
    assert.deepEqual(await tileLabels(page), [
      "Chats",
      "Projects",
      "Notes",
      "Files",
      "Diagrams",
      "Schedule",
      "Fitness",
      "Nutrition",
      "Metrics",
      "Goals",
      "Flashcards",
      "Timers",
      "Docs",
      "Feedback",
    ]);
    await page.getByRole("link", { name: /Docs Learn how each part/ }).waitFor();
    await checkAccessibility(page, "dashboard");
    // The rest of the flow works on four tiles.
    const mine = (await pageApi(page, "GET", "/api/account")).body.account;
    await pageApi(page, "PATCH", "/api/account", {
      settings: {
        ...mine.settings,
        dashboard: {
          ...mine.settings.dashboard,
          tiles: ["/notes", "/files", "/flashcards", "/docs"],
        },
      },
    });
    await page.reload();
    await page.getByRole("heading", { name: "Modules" }).waitFor();
    assert.deepEqual(await tileLabels(page), ["Notes", "Files", "Flashcards", "Docs"]);

    await page.getByRole("button", { name: "Customize dashboard" }).click();
    await page.getByRole("button", { name: "Done" }).waitFor();
    let saved = settingsSaved(page);
    await page.getByRole("button", { name: "Remove Files from the dashboard" }).click();
    await saved;
    assert.deepEqual(await tileLabels(page), ["Notes", "Flashcards", "Docs"]);
    await page.getByRole("button", { name: "Add to dashboard" }).click();
    const dialog = page.getByRole("dialog", { name: "Add to dashboard" });
    await dialog.waitFor();
    await checkAccessibility(page, "add to dashboard dialog");
    saved = settingsSaved(page);
    await dialog.getByRole("button", { name: /Files/ }).click();
    await saved;
    assert.deepEqual(await tileLabels(page), ["Notes", "Flashcards", "Docs", "Files"]);
    await checkAccessibility(page, "dashboard while customising");

    // Dragging needs the setting; then the tile goes where it is dropped.
    const me = (await pageApi(page, "GET", "/api/account")).body.account;
    await pageApi(page, "PATCH", "/api/account", {
      settings: { ...me.settings, dashboard: { ...me.settings.dashboard, reorderable: true } },
    });
    await page.reload();
    await page.getByRole("button", { name: "Customize dashboard" }).click();
    const from = await page.locator('.tile[data-link="/files"] .tile-body').boundingBox();
    const to = await page.locator('.tile[data-link="/notes"] .tile-body').boundingBox();
    saved = settingsSaved(page);
    await page.mouse.move(from.x + 20, from.y + 20);
    await page.mouse.down();
    await page.mouse.move(from.x + 10, from.y + 15, { steps: 4 });
    await page.mouse.move(to.x + 10, to.y + 20, { steps: 12 });
    await page.mouse.move(to.x + 5, to.y + 20, { steps: 4 });
    await page.mouse.up();
    await saved;
    assert.deepEqual(await tileLabels(page), ["Files", "Notes", "Flashcards", "Docs"]);
    // The keyboard moves tiles too.
    saved = settingsSaved(page);
    await page.getByRole("button", { name: "Move Docs earlier" }).click();
    await saved;
    assert.deepEqual(await tileLabels(page), ["Files", "Notes", "Docs", "Flashcards"]);

    await page.reload();
    await page.getByRole("heading", { name: "Modules" }).waitFor();
    assert.deepEqual(await tileLabels(page), ["Files", "Notes", "Docs", "Flashcards"]);
    const stored = (await pageApi(page, "GET", "/api/account")).body.account.settings.dashboard
      .tiles;
    assert.deepEqual(stored, ["/files", "/notes", "/docs", "/flashcards"]);

    // Nothing left: the dashboard says so and offers to customise.
    await page.getByRole("button", { name: "Customize dashboard" }).click();
    for (const label of ["Files", "Notes", "Docs", "Flashcards"]) {
      saved = settingsSaved(page);
      await page.getByRole("button", { name: `Remove ${label} from the dashboard` }).click();
      await saved;
    }
    await page.getByRole("button", { name: "Done" }).click();
    await page.getByText("Nothing on your dashboard.").waitFor();
    await page.getByText("Add the modules you use most.").waitFor();
    await page.reload();
    await page.getByText("Nothing on your dashboard.").waitFor();
    await page
      .locator(".dashboard-empty")
      .getByRole("button", { name: "Customize dashboard" })
      .click();
    await page.getByRole("button", { name: "Add to dashboard" }).waitFor();
    await context.close();
  },
);
