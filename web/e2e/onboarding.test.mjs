// Onboarding end to end: a new account lands on /setup, takes the defaults and reaches its
// dashboard; a second run from the account page keeps the name and reports what was left alone.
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

it(
  "a new account sets up with the defaults, and a second run leaves what it has alone",
  { timeout: 90000 },
  async () => {
    const context = await browser.newContext({ locale: "en-US" });
    const page = await context.newPage();
    const email = newEmail("setup");
    await signIn(page, service, email);
    assert.equal(new URL(page.url()).pathname, "/setup");
    const intro = page.getByRole("heading", { name: "Set up Quorvantis in a minute" });
    await intro.waitFor();
    await page
      .getByText(
        "A few questions, and your projects, metrics, workouts, flashcards, goals, and schedule are ready. Every answer can change later.",
      )
      .waitFor();
    await page.getByRole("button", { name: "Skip setup" }).waitFor();
    await checkAccessibility(page, "setup intro");

    // The steps: the name starts from the address, units from the region.
    await page.getByRole("button", { name: "Get started" }).click();
    await page.getByRole("heading", { name: "About you" }).waitFor();
    await page.getByText("Step 1 of 7").waitFor();
    assert.equal(await page.getByLabel("What should we call you?").inputValue(), email);
    assert.equal(await page.getByRole("radio", { name: "Imperial (lb, mi)" }).isChecked(), true);
    await page.getByLabel("What should we call you?").fill("  ");
    assert.equal(await page.getByRole("button", { name: "Continue" }).isDisabled(), true);
    await page.getByLabel("What should we call you?").fill(email);
    await checkAccessibility(page, "setup step");
    // A lone question titles its screen; a dependent question shows while its condition holds.
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("heading", { name: "Which notes should we start you with?" }).waitFor();
    await page.getByRole("button", { name: "Continue" }).click();
    // The goal weight, in the chosen units, shows only while losing weight is asked for.
    await page.getByRole("heading", { name: "Metrics and goals" }).waitFor();
    assert.equal(await page.getByRole("textbox", { name: "Goal weight" }).count(), 0);
    await page.getByRole("checkbox", { name: "I want to lose weight" }).check();
    await page.getByRole("textbox", { name: "Goal weight" }).waitFor();
    await page.getByText("lb", { exact: true }).waitFor();
    await page.getByRole("checkbox", { name: "I want to lose weight" }).uncheck();
    await page.getByRole("textbox", { name: "Goal weight" }).waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("heading", { name: "How do you like to train?" }).waitFor();
    assert.equal(await page.getByRole("radio", { name: "Full body" }).isChecked(), true);
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("heading", { name: "Flashcards" }).waitFor();
    await page.getByText("Step 5 of 7").waitFor();
    assert.equal(await page.getByRole("radio", { name: "French" }).count(), 0);
    await page.getByRole("checkbox", { name: "I'm learning a language" }).check();
    await page.getByRole("radio", { name: "French" }).waitFor();
    await page.getByRole("checkbox", { name: "I'm learning a language" }).uncheck();
    await page.getByRole("radio", { name: "French" }).waitFor({ state: "detached" });
    for (let i = 0; i < 4; i++) await page.getByRole("button", { name: "Back" }).click();
    await page.getByRole("heading", { name: "About you" }).waitFor();
    await page.getByRole("button", { name: "Back" }).click();
    await intro.waitFor();
    assert.equal(
      await page.evaluate(() => document.activeElement?.textContent),
      "Set up Quorvantis in a minute",
    );

    await page.getByRole("button", { name: "Use the defaults" }).click();
    await page.getByRole("heading", { name: "Here's what we'll set up" }).waitFor();
    const group = page.locator("summary", { hasText: "Notes (1)" });
    await group.waitFor();
    await group.click();
    await page.getByText("Getting started").waitFor();
    await page.locator("summary", { hasText: "Flashcards (1)" }).click();
    await page.getByText("Study tips").waitFor();
    await page.locator("summary", { hasText: "Metrics (2)" }).click();
    await page.getByText("Sleep").waitFor();
    await page.locator("summary", { hasText: "Schedule (1)" }).click();
    await page.getByText("Weekly review").waitFor();
    await page.locator("summary", { hasText: "Workout plans (1)" }).click();
    await page.getByText("4 exercises").waitFor();
    await checkAccessibility(page, "setup review");
    await page.getByRole("button", { name: "Create my setup" }).click();
    await page.getByRole("heading", { name: "You're all set" }).waitFor();
    await page.getByText("6 things are ready.").waitFor();
    await checkAccessibility(page, "setup done");
    await page.getByRole("button", { name: "Go to dashboard" }).click();
    await page.waitForURL(`${service.origin}/`);
    await page.getByRole("heading", { name: "Modules" }).waitFor();
    const account = (await pageApi(page, "GET", "/api/account")).body.account;
    assert.equal(account.settings.units, "imperial");
    assert.equal((await pageApi(page, "GET", "/api/onboarding")).body.completed, true);

    // Again from the account page, after a rename: the stored name is kept.
    await pageApi(page, "PATCH", "/api/account", { name: "Ada Lovelace" });
    await page.goto(service.origin + "/account");
    await page.getByRole("link", { name: "Set up" }).click();
    await page.waitForURL(`${service.origin}/setup`);
    await page
      .getByText("Add the starter kit again. Anything you already have is left alone.")
      .waitFor();
    await page.getByRole("link", { name: "Cancel" }).waitFor();
    await page.getByRole("button", { name: "Use the defaults" }).click();
    await page.getByRole("button", { name: "Create my setup" }).click();
    await page.getByText("0 added. 6 you already had were left alone.").waitFor();
    assert.equal((await pageApi(page, "GET", "/api/account")).body.account.name, "Ada Lovelace");
    const notes = (await pageApi(page, "GET", "/api/notes/tree")).body.notes;
    assert.deepEqual(
      notes.map((n) => n.title),
      ["Getting started"],
    );
    await context.close();
  },
);

it(
  "Skip setup commits nothing to create and goes to the dashboard",
  { timeout: 60000 },
  async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await signIn(page, service, newEmail("skip"));
    await page.getByRole("button", { name: "Skip setup" }).click();
    await page.waitForURL(`${service.origin}/`);
    await page.getByRole("heading", { name: "Modules" }).waitFor();
    assert.equal((await pageApi(page, "GET", "/api/onboarding")).body.completed, true);
    assert.equal((await pageApi(page, "GET", "/api/notes/tree")).body.notes.length, 0);
    await context.close();
  },
);
