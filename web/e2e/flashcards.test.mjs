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

// Flashcards against a real service: the form makes a card of each type, the review page
// grades and rates them by keyboard, a lost first send is retried as the same attempt, and
// Grind changes the mode in place.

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

async function signedIn(colorScheme = "light") {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, colorScheme });
  const page = await context.newPage();
  await signIn(page, service, newEmail("cards"));
  return { context, page };
}

async function assertAccessible(page, what) {
  const problems = await accessibilityProblems(page);
  assert.deepEqual(problems, [], `${what}: ${problems.join("\n")}`);
}

async function newCard(page, type, fill) {
  await page.goto(service.origin + "/flashcards/create");
  await page.getByRole("heading", { name: "New card" }).waitFor();
  await page.getByRole("radio", { name: type, exact: true }).check();
  await fill();
  await page.getByRole("button", { name: "Create card" }).click();
  await page.waitForURL("**/flashcards/database");
}

describe("flashcards", () => {
  it("makes a card of each type in the form and reviews them with keys 1 to 4", async () => {
    const { context, page } = await signedIn();
    const front = page.getByLabel("Front", { exact: true });
    await newCard(page, "True/False", async () => {
      await front.fill("The sun is a star");
      await page.getByLabel("Tags", { exact: true }).fill("Space");
      await page.keyboard.press("Enter");
    });
    await newCard(page, "Choice", async () => {
      await front.fill("Pick the primes");
      await page.getByLabel("Choice text 1").fill("2");
      await page.getByLabel("Choice text 2").fill("4");
      await page.getByRole("button", { name: "Add choice" }).click();
      await page.getByLabel("Choice text 3").fill("3");
      await page.getByLabel("Correct answer 3").check();
    });
    // The form's own check, before anything is sent.
    await page.goto(service.origin + "/flashcards/create");
    await page.getByRole("radio", { name: "Blank", exact: true }).check();
    await front.fill("No blank here");
    await page.getByRole("button", { name: "Create card" }).click();
    await page
      .getByText("Type two underscores (__) in the front where the blank goes.")
      .first()
      .waitFor();
    await newCard(page, "Blank", async () => {
      await front.fill("Water is __ and oxygen");
      await page.getByLabel("Blank 1 answer").fill("hydrogen");
      await page.getByLabel("Alternatives (comma-separated)").fill("H, H2");
    });
    await newCard(page, "Text", async () => {
      await front.fill("Plants make sugar by");
      await page.getByLabel("Accepted answers").fill("photosynthesis");
      await page.getByRole("switch", { name: "Accept near matches" }).check();
    });
    await newCard(page, "Number", async () => {
      await front.fill("Half of 21");
      await page.getByRole("spinbutton", { name: "Answer", exact: true }).fill("10.5");
    });
    await page.getByText("Pick the primes").waitFor();
    assert.equal(await page.locator(".fc-card-row").count(), 5);
    await page.screenshot({ path: "/tmp/i18-database.png" });
    await assertAccessible(page, "database");

    await page.goto(service.origin + "/flashcards/review");
    const frame = page.locator(".fc-frame");
    // Oldest first: true/false, choice, blank, text, number.
    await page.getByRole("button", { name: "True", exact: true }).click();
    await frame.getByText("Correct", { exact: true }).waitFor();
    await assertAccessible(page, "review, revealed");
    await page.keyboard.press("3");
    await page.getByText("Pick the primes").waitFor();
    await page.getByLabel("2", { exact: true }).check();
    await page.getByLabel("3", { exact: true }).check();
    await page.getByRole("button", { name: "Check answer" }).click();
    await frame.getByText("Correct", { exact: true }).waitFor();
    await page.keyboard.press("4");
    await page.getByLabel("Blank 1").fill("h2");
    await page.keyboard.press("Enter");
    await frame.getByText("Correct", { exact: true }).waitFor();
    await page.keyboard.press("2");
    await page.getByLabel("Your answer").fill("Photosynthsis");
    await page.keyboard.press("Enter");
    await frame.getByText("Correct", { exact: true }).waitFor();
    await page.keyboard.press("3");
    await page.getByLabel("Your answer").fill("11");
    await page.keyboard.press("Enter");
    await frame.getByText("Incorrect", { exact: true }).waitFor();
    await page.keyboard.press("1");
    await page.getByRole("heading", { name: "Session complete" }).waitFor();
    await page.getByText("80%").waitFor();
    await page.screenshot({ path: "/tmp/i18-summary.png" });
    await assertAccessible(page, "summary");
    const stats = (await pageApi(page, "GET", "/api/flashcards/stats")).body;
    assert.equal(stats.reviewsToday, 5);
    assert.equal(stats.correct30d, 4);
    // Again on the number card brings it back within minutes, the others are a day away.
    assert.equal(stats.newCards, 0);
    await page.goto(service.origin + "/flashcards");
    await page.getByText("reviews today").waitFor();
    await page.screenshot({ path: "/tmp/i18-home.png", fullPage: true });
    await assertAccessible(page, "home");
    await context.close();
  });

  it("retries a lost first rating with the same attempt id and stores one review; Grind switches in place", async () => {
    const { context, page } = await signedIn("dark");
    for (const f of ["one", "two"]) {
      const r = await pageApi(page, "POST", "/api/cards", {
        type: "true_false",
        front: f,
        boolAnswer: true,
      });
      assert.equal(r.status, 200);
    }
    const sent = [];
    let aborted = false;
    await page.route("**/api/cards/*/reviews", async (route) => {
      sent.push(JSON.parse(route.request().postData()));
      if (!aborted) {
        aborted = true;
        await route.abort("connectionreset");
      } else await route.continue();
    });
    await page.goto(service.origin + "/flashcards/review");
    await page.getByRole("button", { name: "True", exact: true }).click();
    await assertAccessible(page, "review in dark");
    await page.keyboard.press("3");
    await page.getByText(/^Could not save the rating: /).waitFor();
    await page.getByRole("button", { name: "Good" }).click();
    await page.getByText("two", { exact: true }).waitFor();
    assert.equal(sent.length, 2);
    assert.equal(sent[0].attemptId, sent[1].attemptId);
    assert.equal(sent[1].mode, "scheduled");

    await page.getByRole("switch", { name: "Grind" }).check();
    await page.waitForURL((url) => url.searchParams.get("grind") === "1");
    await page.getByText("Grind mode: reviews never move due dates.").waitFor();
    await page.getByText("two", { exact: true }).waitFor();
    await page.getByRole("button", { name: "False", exact: true }).click();
    await page.keyboard.press("1");
    await page.getByRole("heading", { name: "Session complete" }).waitFor();
    assert.equal(sent.at(-1).mode, "grind");
    const stats = (await pageApi(page, "GET", "/api/flashcards/stats")).body;
    assert.equal(stats.reviewsTotal, 2);
    assert.equal(stats.grindReviews30d, 1);
    // The Grind review moved nothing: "two" is still new.
    assert.equal(stats.newCards, 1);
    // Escape leaves the review.
    await page.getByRole("button", { name: "Review again" }).click();
    await page.getByRole("button", { name: "True", exact: true }).waitFor();
    await page.keyboard.press("Escape");
    await page.waitForURL((url) => url.pathname === "/flashcards");

    // Archive is optimistic: a failure puts the card back and says why; a success hides it.
    const one = (await pageApi(page, "GET", "/api/cards")).body.items.find(
      (c) => c.front === "one",
    );
    let failArchive = true;
    await page.route("**/api/cards/*/archive", async (route) => {
      if (failArchive) {
        failArchive = false;
        await route.fulfill({ status: 500, contentType: "application/json", body: "{}" });
      } else await route.continue();
    });
    const row = page.locator(".fc-card-row", { hasText: "one" });
    for (const outcome of ["fails", "succeeds"]) {
      await page.goto(service.origin + `/flashcards/${one.id}/edit`);
      await page.getByRole("button", { name: "Archive" }).click();
      await page.waitForURL("**/flashcards/database");
      if (outcome === "fails") {
        await page.locator(".toast-text", { hasText: /^Could not archive card: / }).waitFor();
        await row.waitFor();
      } else {
        await page.locator(".fc-card-row", { hasText: "two" }).waitFor();
        await row.waitFor({ state: "detached" });
      }
    }
    assert.ok((await pageApi(page, "GET", `/api/cards/${one.id}`)).body.archivedAt);
    await page.getByRole("switch", { name: "Archived" }).check();
    await row.getByText("archived", { exact: true }).waitFor();

    await page.goto(service.origin + "/flashcards/tags");
    await page.getByRole("heading", { name: "Tags" }).waitFor();
    await page.getByLabel("New tag name").fill("Bio");
    await page.getByRole("button", { name: "Add tag" }).click();
    await page.getByText("0 cards").waitFor();
    await page.getByRole("button", { name: "Rename" }).click();
    await page.getByLabel("New name for Bio").fill("Biology");
    await page.getByRole("button", { name: "Save name" }).click();
    await page.locator(".fc-chip", { hasText: "Biology" }).waitFor();
    await assertAccessible(page, "tags in dark");
    const tags = (await pageApi(page, "GET", "/api/tags")).body.items;
    assert.deepEqual(
      tags.map((t) => t.name),
      ["Biology"],
    );
    await context.close();
  });
});
