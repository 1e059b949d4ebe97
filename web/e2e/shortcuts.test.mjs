// Keyboard shortcuts end to end: sequences with the chord hint, the help dialog and its guard
// in text fields, and rebinding on /account/shortcuts kept with the account across reloads.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, newEmail, signIn, startService } from "../e2e/harness.mjs";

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
  return { context, page };
}

/** Waits for the settings save that a change on the page starts. */
const settingsSaved = (page) =>
  page.waitForResponse(
    (r) => r.url().endsWith("/api/account") && r.request().method() === "PATCH" && r.ok(),
  );

async function openShortcutsPage(page) {
  await page.goto(service.origin + "/account/shortcuts");
  await page.getByRole("heading", { name: "Keyboard shortcuts", level: 1 }).waitFor();
}

async function turnOnSingleKeys(page) {
  await openShortcutsPage(page);
  const toggle = page.getByRole("switch", { name: "Single-key shortcuts" });
  const saved = settingsSaved(page);
  await toggle.check();
  await saved;
}

/** Moves focus off any control: a click on the page heading leaves it on the main region. */
async function focusOutsideFields(page) {
  await page.getByRole("heading", { level: 1 }).click();
}

const statusRegion = (page) => page.locator("[data-command-status]");
const helpDialog = (page) => page.getByRole("dialog", { name: "Keyboard shortcuts" });

describe("keyboard shortcuts", () => {
  it("g shows the chord hint, then h opens the dashboard", { timeout: 60000 }, async () => {
    // The diagrams route does not exist yet; once it does, "g d" and /diagrams belong here.
    const { context, page } = await signedInPage("chord");
    await turnOnSingleKeys(page);
    await page.locator("a.back-link", { hasText: "Account" }).click();
    await page.getByRole("heading", { name: "Account", level: 1 }).waitFor();
    await focusOutsideFields(page);
    await page.keyboard.press("g");
    const hint = page.getByRole("complementary", { name: "Shortcut keys that continue" });
    await hint.waitFor();
    await hint.getByText("Go to Dashboard").waitFor();
    await hint.getByText("Go to Diagrams").waitFor();
    await page.keyboard.press("h");
    await page.waitForURL(`${service.origin}/`);
    await page.getByRole("heading", { name: "Dashboard", level: 1 }).waitFor();
    assert.equal(await hint.count(), 0);
    await context.close();
  });

  it(
    "g z says that it is not a shortcut; without single keys g does nothing",
    { timeout: 60000 },
    async () => {
      const { context, page } = await signedInPage("notashortcut");
      await turnOnSingleKeys(page);
      await focusOutsideFields(page);
      await page.keyboard.press("g");
      await page.keyboard.press("z");
      await assert.doesNotReject(
        statusRegion(page)
          .filter({ hasText: "That is not a shortcut" })
          .waitFor({ state: "attached" }),
      );
      await page
        .getByRole("status")
        .filter({ hasText: "That is not a shortcut" })
        .first()
        .waitFor({ state: "attached" });

      const saved = settingsSaved(page);
      await page.getByRole("switch", { name: "Single-key shortcuts" }).uncheck();
      await saved;
      await focusOutsideFields(page);
      await page.keyboard.press("g");
      await page.keyboard.press("h");
      await page.waitForTimeout(300);
      assert.equal(new URL(page.url()).pathname, "/account/shortcuts");
      await context.close();
    },
  );

  it(
    "? opens the help dialog outside text fields and types inside them",
    { timeout: 60000 },
    async () => {
      const { context, page } = await signedInPage("help");
      await page.goto(service.origin + "/account");
      await page.getByRole("heading", { name: "Account", level: 1 }).waitFor();
      const name = page.getByRole("textbox", { name: "Name", exact: true });
      await name.click();
      await page.keyboard.type("a?b");
      assert.equal(await name.inputValue(), "a?b");
      assert.equal(await helpDialog(page).count(), 0);

      await focusOutsideFields(page);
      await page.keyboard.press("?");
      const dialog = helpDialog(page);
      await dialog.waitFor();
      await dialog.getByText("Go to Dashboard").waitFor();
      await dialog.getByRole("link", { name: "Change shortcuts" }).waitFor();
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "hidden" });
      await context.close();
    },
  );

  it("a rebinding survives a reload, and Reset all is undone", { timeout: 90000 }, async () => {
    const { context, page } = await signedInPage("rebind");
    await openShortcutsPage(page);
    const row = page.getByRole("group", { name: "Keyboard shortcuts" });
    await row.getByRole("button", { name: "Add a shortcut for Keyboard shortcuts" }).click();
    const field = page.getByRole("textbox", {
      name: "Press the new shortcut for Keyboard shortcuts. Tab moves to Save, Escape cancels.",
    });
    await field.waitFor();

    // A plain key for an app-wide command would fire while typing.
    await page.keyboard.press("x");
    await row.getByText("Hold ⌘, Ctrl or Alt so it doesn't fire while typing").waitFor();
    assert.equal(await row.getByRole("button", { name: "Save" }).isDisabled(), true);

    // A key another command has is offered with the notice that saving takes it over.
    await row.getByRole("button", { name: "Clear" }).click();
    await page.keyboard.press("Control+k");
    await row.getByText("Already used by Search. Saving replaces it.").waitFor();

    await row.getByRole("button", { name: "Clear" }).click();
    await page.keyboard.press("Control+Alt+j");
    assert.equal(await field.inputValue(), "Ctrl+Alt+J");
    await page.keyboard.press("Tab");
    const saved = settingsSaved(page);
    await page.keyboard.press("Enter");
    await saved;
    await row.getByRole("button", { name: "Remove Ctrl+Alt+J" }).waitFor();

    await page.reload();
    await row.getByRole("button", { name: "Remove Ctrl+Alt+J" }).waitFor();
    await row.getByRole("button", { name: "Reset", exact: true }).waitFor();
    await focusOutsideFields(page);
    await page.keyboard.press("Control+Alt+j");
    await helpDialog(page).waitFor();
    await page.keyboard.press("Escape");
    await helpDialog(page).waitFor({ state: "hidden" });

    const reset = settingsSaved(page);
    await page.getByRole("button", { name: "Reset all" }).click();
    await reset;
    assert.equal(await row.getByRole("button", { name: "Remove Ctrl+Alt+J" }).count(), 0);
    const toast = page.getByRole("region", { name: "Undo" });
    await toast.getByText("Every shortcut is back to its default.").waitFor();
    const undone = settingsSaved(page);
    await toast.getByRole("button", { name: "Undo" }).click();
    await undone;
    await row.getByRole("button", { name: "Remove Ctrl+Alt+J" }).waitFor();

    await page.reload();
    await row.getByRole("button", { name: "Remove Ctrl+Alt+J" }).waitFor();
    await context.close();
  });
});
