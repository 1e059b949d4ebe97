// The search palette and the help pages end to end: a word from a note's body found with
// Ctrl+K and opened, commands with ">", a trashed note gone on reopening, a rebound search key
// in the sidebar and the help, and "Docs" for the page the user is on.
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

async function signedInPage(tag) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await signIn(page, service, newEmail(tag));
  const done = await pageApi(page, "POST", "/api/onboarding", { answers: {} });
  assert.equal(done.status, 200);
  return { context, page };
}

const palette = (page) => page.getByRole("dialog", { name: "Search" });
const selected = (page) => palette(page).locator('[role="option"][aria-selected="true"]');

describe("search palette", () => {
  it(
    "finds a word from a note's body and opens it; commands run with focus returned",
    { timeout: 90000 },
    async () => {
      const { context, page } = await signedInPage("palette");
      const note = (
        await pageApi(page, "POST", "/api/notes", {
          title: "Lab diary",
          body: "After the experiment we played the harmonica together.",
        })
      ).body;
      await pageApi(page, "POST", "/api/notes", { title: "Harmonica" });
      await page.goto(service.origin + "/");
      await page.getByRole("heading", { name: "Modules" }).waitFor();

      await page.keyboard.press("Control+K");
      const input = palette(page).getByRole("combobox", { name: "Search" });
      await input.waitFor();
      assert.equal(
        await input.getAttribute("placeholder"),
        "Search apps, projects, cards, notes, goals…",
      );
      await input.fill("harmonica");
      const hit = palette(page).getByRole("option").filter({ hasText: "Lab diary" });
      await hit.waitFor();
      assert.equal(await hit.locator("mark").textContent(), "harmonica");
      assert.match(await hit.textContent(), /In text/);
      assert.match(await hit.textContent(), /Note/);
      await palette(page)
        .getByRole("status")
        .filter({ hasText: "results." })
        .waitFor({ state: "attached" });
      await checkAccessibility(page, "search palette");

      // The title match ranks first; Ctrl+N and the arrows move to the body match.
      assert.match(await selected(page).textContent(), /^Harmonica/);
      await page.keyboard.press("Control+N");
      assert.match(await selected(page).textContent(), /Lab diary/);
      await page.keyboard.press("Control+P");
      assert.match(await selected(page).textContent(), /^Harmonica/);
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");
      await page.waitForURL(`${service.origin}/notes/${note.id}`);
      assert.equal(await palette(page).isVisible(), false);

      // ">" lists commands only; picking one runs it, and focus comes back where it was.
      await page.goto(service.origin + "/");
      const customize = page.getByRole("button", { name: "Customize dashboard" });
      await customize.focus();
      await page.keyboard.press("Control+K");
      await input.fill(">");
      await palette(page).getByRole("option").first().waitFor();
      assert.equal(await palette(page).getByRole("group", { name: "Apps" }).count(), 0);
      await input.fill(">keyboard short");
      await page.waitForFunction(() =>
        document
          .querySelector('[role="option"][aria-selected="true"]')
          ?.textContent?.includes("Keyboard shortcuts"),
      );
      await page.keyboard.press("Enter");
      const help = page.getByRole("dialog", { name: "Keyboard shortcuts" });
      await help.waitFor();
      await page.keyboard.press("Escape");
      await help.waitFor({ state: "hidden" });
      assert.equal(
        await page.evaluate(() => document.activeElement?.getAttribute("aria-label")),
        "Customize dashboard",
      );

      // A note moved to the trash is not offered when the palette opens again.
      assert.equal((await pageApi(page, "DELETE", `/api/notes/${note.id}`)).status < 300, true);
      await page.keyboard.press("Control+K");
      await input.fill("experiment");
      await palette(page)
        .locator(".palette-status", { hasText: "No results for “experiment”." })
        .waitFor();
      await page.keyboard.press("Escape");
      await palette(page).waitFor({ state: "hidden" });
      await context.close();
    },
  );

  it(
    "a rebound search key shows in the sidebar and the help; Docs opens the page's help",
    { timeout: 90000 },
    async () => {
      const { context, page } = await signedInPage("docs");
      await page.goto(service.origin + "/");
      const search = page.getByRole("button", { name: "Search" }).first();
      assert.equal(await search.getAttribute("title"), "Search (Ctrl+K)");
      const me = (await pageApi(page, "GET", "/api/account")).body.account;
      const saved = await pageApi(page, "PATCH", "/api/account", {
        settings: { ...me.settings, keyboard: { overrides: { "app.search.open": ["mod+j"] } } },
      });
      assert.equal(saved.status, 200);
      await page.reload();
      await page.getByRole("heading", { name: "Modules" }).waitFor();
      assert.equal(
        await page.getByRole("button", { name: "Search" }).first().getAttribute("title"),
        "Search (Ctrl+J)",
      );
      await page.keyboard.press("Control+J");
      await palette(page).waitFor();
      await page.keyboard.press("Escape");

      await page.goto(service.origin + "/docs/welcome");
      const article = page.locator(".docs-article");
      await article.getByRole("heading", { name: "Welcome", level: 1 }).waitFor();
      const firstKey = await article.locator("p code").first().textContent();
      assert.equal(firstKey, "Ctrl+J");
      // The App category's table lists the new key too.
      const row = article.getByRole("row").filter({ hasText: "Search" }).first();
      assert.match(await row.textContent(), /Ctrl\+J/);
      await page
        .getByRole("navigation", { name: "Table of contents" })
        .getByRole("link", { name: "Notes", exact: true })
        .click();
      await page.waitForURL(`${service.origin}/docs/notes`);
      await article.getByRole("heading", { name: "Notes", level: 1 }).waitFor();
      await checkAccessibility(page, "docs page");
      await page.goto(service.origin + "/docs/nope/nothing");
      await page.getByRole("heading", { name: "Doc not found" }).waitFor();
      await page.getByText("Pick one from the list.").waitFor();

      // The settings page links the documentation.
    await page.goto(service.origin + "/account/settings");
    await page.getByRole("link", { name: "Open Documentation" }).click();
    await page.waitForURL(`${service.origin}/docs`);
    await article.getByRole("heading", { name: "Welcome", level: 1 }).waitFor();

    const note = (await pageApi(page, "POST", "/api/notes", { title: "Somewhere" })).body;
      await page.goto(`${service.origin}/notes/${note.id}`);
      await page.getByRole("link", { name: "Docs", exact: true }).click();
      await page.waitForURL(`${service.origin}/docs/notes`);
      await article.getByRole("heading", { name: "Notes", level: 1 }).waitFor();
      // A link between pages stays inside the app.
      await article.getByRole("link", { name: "Writing" }).first().click();
      await page.waitForURL(`${service.origin}/docs/notes/writing`);
      await context.close();
    },
  );
});
