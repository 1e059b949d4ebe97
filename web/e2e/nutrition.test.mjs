import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import {
  accessibilityProblems,
  launchBrowser,
  newEmail,
  signIn,
  startService,
} from "./harness.mjs";

// The nutrition log against a real service: a shipped food logged by its portion, targets
// from the estimate on the day and under Goals, Remove and Undo bringing back the same
// entry, quick add's check, and the history chart.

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
  await page.screenshot({ path: `${shots}/${name}.png`, fullPage: true });
}

describe("nutrition", () => {
  it("logs a food by portion, follows targets from the estimate, and undoes a removal exactly", async () => {
    const context = await browser.newContext({
      viewport: { width: 1280, height: 900 },
      reducedMotion: "reduce",
    });
    const page = await context.newPage();
    await signIn(page, service, newEmail("nutrition"));
    await page.goto(`${service.origin}/nutrition`);
    await page.getByText("Log what you eat and see your day add up.").waitFor();
    assert.deepEqual(await axeViolations(page), []);
    // The day's keys: next day, back to today.
    await page.keyboard.press("]");
    await page.waitForURL(/\/nutrition\?date=\d{4}-\d{2}-\d{2}$/);
    await page.getByRole("link", { name: "Back to today" }).waitFor();
    await page.keyboard.press("t");
    await page.waitForURL(/\/nutrition$/);

    // A shipped food, found by a prefix, logged by its first portion.
    await page.getByRole("link", { name: "Add to Breakfast" }).click();
    await page.getByLabel("Find a food or recipe").fill("banan");
    await page.getByRole("link", { name: "Banana, raw" }).click();
    await page.getByText("In 118 g").waitFor();
    assert.equal(
      await page
        .getByLabel("Unit")
        .inputValue()
        .then((v) => v.startsWith("portion:")),
      true,
    );
    assert.equal(
      await page.getByLabel("Meal").locator("option:checked").textContent(),
      "Breakfast",
    );
    assert.deepEqual(await axeViolations(page), []);
    await shot(page, "nutrition-food");
    await page.getByRole("button", { name: "Log it" }).click();
    const breakfast = page.getByRole("region", { name: "Breakfast" });
    await breakfast.getByRole("link", { name: "Banana, raw" }).waitFor();
    assert.match(await breakfast.innerText(), /105 kcal/);

    // Quick add needs its calories.
    await page.getByRole("link", { name: "Add to Snacks" }).click();
    await page.getByRole("button", { name: "Log it" }).click();
    await page.getByText("Quick add needs the calories.").waitFor();
    await page.getByLabel("What").fill("Cake");
    await page.getByLabel("Calories").fill("300");
    await page.getByRole("button", { name: "Log it" }).click();
    await page
      .getByRole("region", { name: "Snacks" })
      .getByRole("link", { name: "Cake" })
      .waitFor();

    // Targets from the estimate, on the day and as goals.
    await page.getByRole("link", { name: "Set a daily target" }).click();
    await page.getByLabel("Weight (kg)").fill("60");
    await page.getByLabel("Height (cm)").fill("165");
    await page.getByLabel("Age").fill("30");
    await page
      .getByText("About 1,800 kcal and 95 g protein a day. An estimate, not medical advice.")
      .waitFor();
    assert.deepEqual(await axeViolations(page), []);
    await page.getByRole("button", { name: "Use these" }).click();
    assert.equal(await page.getByLabel("Calories: at least (kcal)").inputValue(), "1700");
    await shot(page, "nutrition-targets");
    await page.getByRole("button", { name: "Save targets" }).click();
    const eaten = page.getByRole("region", { name: "Eaten" });
    await eaten.getByText("1,700–1,900 kcal").waitFor();
    assert.match(await eaten.innerText(), /1,295 kcal to go/);
    assert.match(await eaten.innerText(), /At least 95 g/);
    await shot(page, "nutrition-day");
    assert.deepEqual(await axeViolations(page), []);

    // Remove and Undo: the same entry with the same numbers.
    await breakfast.getByRole("link", { name: "Banana, raw" }).click();
    await page.waitForURL(/\/nutrition\/entry\//);
    const entryUrl = page.url();
    await page.getByText("As it was when you logged it.").waitFor();
    assert.deepEqual(await axeViolations(page), []);
    await page.getByRole("button", { name: "Remove" }).click();
    await page.getByText("Removed Banana, raw.").first().waitFor();
    await breakfast.getByText("Nothing yet.").waitFor();
    await page.getByRole("button", { name: "Undo" }).click();
    await breakfast.getByRole("link", { name: "Banana, raw" }).waitFor();
    assert.match(await breakfast.innerText(), /105 kcal/);
    await breakfast.getByRole("link", { name: "Banana, raw" }).click();
    await page.waitForURL(entryUrl);

    await page.goto(`${service.origin}/goals`);
    await page.getByText("Calories", { exact: false }).first().waitFor();
    await page.getByText("Protein", { exact: false }).first().waitFor();

    await page.goto(`${service.origin}/nutrition/history`);
    await page.getByRole("img", { name: "Calories by day" }).waitFor();
    assert.deepEqual(await axeViolations(page), []);
    await shot(page, "nutrition-history");
    await context.close();
  });

  it("checks typed barcodes in the page, and keeps a code learned from the label for the next time", async () => {
    const context = await browser.newContext({
      viewport: { width: 1280, height: 900 },
      reducedMotion: "reduce",
    });
    const page = await context.newPage();
    await signIn(page, service, newEmail("barcode"));
    await page.goto(`${service.origin}/nutrition/add`);
    await page.getByRole("link", { name: "Barcode", exact: true }).waitFor();
    await page.goto(`${service.origin}/nutrition/scan`);
    const digits = page.getByLabel("Digits under the barcode");
    await digits.fill("4006381333932");
    await page.getByRole("button", { name: "Find it" }).click();
    await page.getByText("Type the 8 to 14 digits under the barcode.").waitFor();
    await digits.fill("4006 3813-33931");
    await page.getByRole("button", { name: "Find it" }).click();
    await page.getByRole("link", { name: "Add it from the label" }).click();
    await page.getByLabel("Name").fill("Pencil mints");
    await page.getByLabel("Calories (kcal)").fill("120");
    await page.getByLabel("These numbers are for (g)").fill("30");
    await page.getByRole("button", { name: "Save" }).click();
    await page.getByRole("heading", { name: "Pencil mints" }).waitFor();
    await page.getByText("In 100 g").waitFor();
    assert.match(await page.locator("main").innerText(), /400 kcal/);
    await page.goto(`${service.origin}/nutrition/scan`);
    assert.deepEqual(await axeViolations(page), []);
    await page.getByLabel("Digits under the barcode").fill("4006381333931");
    await page.getByRole("button", { name: "Find it" }).click();
    await page.getByRole("heading", { name: "Pencil mints" }).waitFor();
    await context.close();
  });

  it("meals are renamed and moved as you go; the food pages pass axe", async () => {
    const context = await browser.newContext({
      viewport: { width: 1280, height: 900 },
      reducedMotion: "reduce",
    });
    const page = await context.newPage();
    await signIn(page, service, newEmail("meals"));
    await page.goto(`${service.origin}/nutrition`);
    await page.getByRole("link", { name: "Edit meals" }).click();
    await page.getByLabel("New meal").fill("Pre-workout");
    await page.getByRole("button", { name: "Add" }).click();
    await page.getByRole("button", { name: "Move Pre-workout up" }).waitFor();
    assert.deepEqual(await axeViolations(page), []);
    await page.getByRole("button", { name: "Move Pre-workout up" }).click();
    await page.waitForFunction(
      () =>
        [...document.querySelectorAll("input[id$='-name']")].map((i) => i.value)[3] ===
        "Pre-workout",
    );
    await page.goto(`${service.origin}/nutrition`);
    await page.getByRole("heading", { name: "Snacks" }).waitFor();
    const headings = await page.getByRole("heading", { level: 2 }).allInnerTexts();
    assert.deepEqual(headings.slice(1), ["Breakfast", "Lunch", "Dinner", "Pre-workout", "Snacks"]);
    for (const path of ["/nutrition/foods", "/nutrition/foods/create"]) {
      await page.goto(`${service.origin}${path}`);
      await page.getByRole("heading", { level: 1 }).waitFor();
      assert.deepEqual(await axeViolations(page), [], path);
    }
    await page.getByRole("button", { name: "Save" }).click();
    await page.getByText("Give the food a name").waitFor();
    await context.close();
  });
});
