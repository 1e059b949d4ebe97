import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import {
  accessibilityProblems,
  launchBrowser,
  newEmail,
  pageApi,
  signIn,
  startService,
} from "./harness.mjs";

// Tabs and split groups in the notes workspace: one account, one browser context.

let service;
let browser;
let context;
let page;
const shots =
  process.env.QV_SCREENSHOTS ??
  join(process.env.QV_BUILD ?? new URL("../../build", import.meta.url).pathname, "web-screenshots");

before(async () => {
  service = await startService();
  browser = await launchBrowser();
  context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  page = await context.newPage();
  await signIn(page, service, newEmail("tabs"));
  mkdirSync(shots, { recursive: true });
});
after(async () => {
  await context?.close().catch(() => {});
  await browser?.close();
  await service?.stop();
});

async function newNote(title, body) {
  const r = await pageApi(page, "POST", "/api/notes", { folderId: null, title, body });
  assert.equal(r.status, 200, JSON.stringify(r.body));
  return r.body;
}

const groups = () => page.locator(".note-group");
const group = (i) => groups().nth(i);
const tabTitles = (i) => group(i).locator(".group-tab-title").allTextContents();
const tab = (i, title) => group(i).locator(".group-tab").filter({ hasText: title });

async function waitForGroups(n) {
  await page.waitForFunction((n) => document.querySelectorAll(".note-group").length === n, n);
}

async function waitForSaved() {
  await page.locator(".note-save-status[data-status='saved']").first().waitFor();
}

describe("note tabs and groups", () => {
  it(
    "splits, drags between groups and onto an edge, and restores after a reload",
    { timeout: 120000 },
    async () => {
      const a = await newNote("Alpha", "# Alpha\n\nfirst line");
      const b = await newNote("Beta", "beta body");
      await newNote("Gamma", "gamma body");

      await page.goto(`${service.origin}/notes/${a.id}`);
      await group(0).locator(".cm-content").waitFor();
      assert.deepEqual(await tabTitles(0), ["Alpha"]);

      // The same note in two groups: the new, focused one edits; the other shows it read-only.
      await tab(0, "Alpha").getByRole("button", { name: "Tab menu for Alpha" }).click();
      await page.getByRole("menuitem", { name: "Split right" }).click();
      await waitForGroups(2);
      const readOnly = group(0).locator(".note-read-only");
      await readOnly
        .getByText("This note is also open in the focused group, so it is read-only here.")
        .waitFor();
      await group(1).locator(".cm-line", { hasText: "first line" }).click();
      await page.keyboard.press("End");
      await page.keyboard.type(" typed");
      await readOnly.getByText("first line typed").waitFor();

      // "Edit here" moves editing, and the other group turns read-only.
      await readOnly.getByRole("button", { name: "Edit here" }).click();
      await group(0).locator(".cm-content").waitFor();
      await group(1).locator(".note-read-only").waitFor();
      await group(0)
        .locator(".cm-line", { hasText: "first line typed" })
        .waitFor({ timeout: 5000 })
        .catch(async (e) => {
          await page.screenshot({ path: join(shots, "note-tabs-failed1.png") });
          throw e;
        });
      await group(0).locator(".cm-line", { hasText: "first line typed" }).click();
      await page.keyboard.press("End");
      await page.keyboard.type("!");
      await group(1).getByText("first line typed!").waitFor();
      await waitForSaved();
      await page.screenshot({ path: join(shots, "note-tabs-read-only.png") });

      // An explorer open goes to the focused group as a new tab.
      await page
        .getByRole("treeitem")
        .filter({ hasText: "Beta" })
        .getByRole("link")
        .first()
        .click();
      await page.waitForURL(new RegExp(`/notes/${b.id}$`));
      assert.deepEqual(await tabTitles(0), ["Alpha", "Beta"]);

      // A tab dropped on another group's editor inserts no text; its centre moves the tab there.
      await tab(0, "Beta").dragTo(group(1).locator(".group-body"));
      assert.deepEqual(await tabTitles(1), ["Alpha", "Beta"]);
      assert.deepEqual(await tabTitles(0), ["Alpha"]);
      const alpha = await pageApi(page, "GET", `/api/notes/${a.id}`);
      assert.ok(!alpha.body.body.includes(b.id), "nothing was inserted into the note");
      assert.equal(alpha.body.body, "# Alpha\n\nfirst line typed!");

      // Onto a group's bottom edge: a new group below.
      const body = group(1).locator(".group-body");
      const box = await body.boundingBox();
      await tab(1, "Beta").dragTo(body, {
        targetPosition: { x: box.width / 2, y: box.height - 10 },
      });
      await waitForGroups(3);
      assert.deepEqual(await Promise.all([0, 1, 2].map(tabTitles)), [
        ["Alpha"],
        ["Alpha"],
        ["Beta"],
      ]);

      // The read-only copy shows the note as saved, not as the copy first loaded.
      await group(1).locator(".note-read-only").getByText("first line typed!").waitFor();

      // Dropping a group's only tab on its own edge changes nothing.
      const only = group(2).locator(".group-body");
      const ob = await only.boundingBox();
      await tab(2, "Beta").dragTo(only, { targetPosition: { x: 5, y: ob.height / 2 } });
      await waitForGroups(3);

      for (const scheme of ["light", "dark"]) {
        await page.emulateMedia({ colorScheme: scheme });
        // The theme change runs as a wipe across the screen; the picture waits for it.
        await page.waitForTimeout(900);
        assert.deepEqual(await accessibilityProblems(page, ".notes-workspace"), [], scheme);
        await page.screenshot({ path: join(shots, `note-tabs-groups-${scheme}.png`) });
      }
      await page.emulateMedia({ colorScheme: "light" });

      // "Restore open tabs" is on for a new account: a reload brings the groups back.
      await page.waitForTimeout(400);
      await page.reload();
      await waitForGroups(3);
      assert.deepEqual(await Promise.all([0, 1, 2].map(tabTitles)), [
        ["Alpha"],
        ["Alpha"],
        ["Beta"],
      ]);

      // On a narrow screen one group shows at a time, and its "n/3" button shows the next.
      await page.setViewportSize({ width: 700, height: 900 });
      const shownGroups = () =>
        page.evaluate(() =>
          [...document.querySelectorAll(".note-group")]
            .filter((g) => g.offsetParent)
            .map((g) => g.dataset.group)
            .join(),
        );
      await page.waitForFunction(
        () =>
          [...document.querySelectorAll(".note-group")].filter((g) => g.offsetParent).length === 1,
      );
      const shown = await shownGroups();
      const position = page.locator(".note-group:visible .group-position");
      assert.match(await position.textContent(), /^[123]\/3$/);
      await position.click();
      await page.waitForFunction(
        (before) =>
          [...document.querySelectorAll(".note-group")]
            .filter((g) => g.offsetParent)
            .map((g) => g.dataset.group)
            .join() !== before,
        shown,
      );
      assert.equal((await shownGroups()).split(",").length, 1);
      await page.screenshot({ path: join(shots, "note-tabs-narrow.png") });
      await page.setViewportSize({ width: 1400, height: 900 });
    },
  );

  it(
    "Back, Forward and reopening a closed tab, skipping a trashed note",
    { timeout: 90000 },
    async () => {
      const one = await newNote("One", "one");
      const two = await newNote("Two", "two");
      const three = await newNote("Three", "three");
      // Start from an empty workspace: leave the app (its last write happens then), drop the
      // stored layout, and come back.
      await page.goto(`${service.origin}/manifest.webmanifest`);
      await page.evaluate(() => {
        localStorage.removeItem("notes-layout");
        localStorage.removeItem("notes-open-tabs");
      });
      await page.goto(`${service.origin}/notes`);
      await page.getByText("No note open.").waitFor();

      for (const n of [one, two, three]) {
        await page.goto(`${service.origin}/notes/${n.id}`);
        await group(0).locator(".cm-content").waitFor();
      }
      assert.deepEqual(await tabTitles(0), ["One", "Two", "Three"]);
      await tab(0, "Three").locator(".group-tab-button").focus();
      await page.keyboard.press("Alt+ArrowLeft");
      await page.waitForURL(new RegExp(`/notes/${two.id}$`));
      await page.keyboard.press("Alt+ArrowLeft");
      await page.waitForURL(new RegExp(`/notes/${one.id}$`));
      await page.keyboard.press("Alt+ArrowRight");
      await page.waitForURL(new RegExp(`/notes/${two.id}$`));

      // Close Three, then trash Two from the explorer: its tab closes at once.
      await tab(0, "Three").getByRole("button", { name: "Close Three" }).click();
      const row = page.getByRole("treeitem").filter({ hasText: "Two" });
      await row.getByRole("button", { name: /Actions for/ }).click();
      await page.getByRole("menuitem", { name: "Move to trash" }).click();
      // Its tab closes at once; One stays.
      await page.waitForFunction(
        () =>
          [...document.querySelectorAll(".group-tab-title")].map((t) => t.textContent).join() ===
          "One",
      );
      await tab(0, "One").locator(".group-tab-button").focus();
      await page.keyboard.press("Alt+Shift+T");
      await tab(0, "Three").waitFor();
      assert.deepEqual(await tabTitles(0), ["One", "Three"]);

      // "Copy link" writes the note's address and says so.
      await tab(0, "One").getByRole("button", { name: "Tab menu for One" }).click();
      await page.getByRole("menuitem", { name: "Copy link" }).click();
      await page.getByText("Link copied.").first().waitFor();
      assert.equal(
        await page.evaluate(() => navigator.clipboard.readText()),
        `${service.origin}/notes/${one.id}`,
      );
    },
  );

  it("restores nothing after a reload with the setting off", { timeout: 60000 }, async () => {
    await page.goto(`${service.origin}/account/settings`);
    const restore = page.getByRole("switch", { name: "Restore open tabs" });
    await restore.waitFor();
    assert.equal(await restore.isChecked(), true);
    for (const scheme of ["light", "dark"]) {
      await page.emulateMedia({ colorScheme: scheme });
      assert.deepEqual(await accessibilityProblems(page, "#notes-body"), [], scheme);
    }
    await page.emulateMedia({ colorScheme: "light" });
    await restore.click();
    await page.waitForFunction(
      async () =>
        (await (await fetch("/api/account")).json()).settings?.notes?.restoreTabs === false,
    );
    const n = await newNote("Lonely", "x");
    const m = await newNote("Other", "y");
    await page.goto(`${service.origin}/notes/${n.id}`);
    await group(0).locator(".cm-content").waitFor();
    await page.goto(`${service.origin}/notes/${m.id}`);
    await page.locator(".group-tab", { hasText: "Other" }).waitFor();
    await page.goto(`${service.origin}/notes`);
    await page.reload();
    await page.getByText("No note open.").waitFor();
    await waitForGroups(1);
    assert.deepEqual(await tabTitles(0), []);
  });
});
