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

// Feedback against a real service: a bug report sent from the form, a staff reply, the
// "New reply" mark on the author's list, the thread read and answered by keyboard.

let service;
let browser;
const shots = process.env.QV_SHOTS;
const staffEmail = newEmail("staff");

before(async () => {
  service = await startService({ args: ["--admin-email", staffEmail] });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await service?.stop();
});

async function axeViolations(page, name) {
  const found = [];
  for (const colorScheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme, reducedMotion: "reduce" });
    await page.waitForTimeout(50);
    found.push(...(await accessibilityProblems(page)).map((p) => `${colorScheme} ${p}`));
    if (shots)
      await page.screenshot({ path: `${shots}/${name}-${colorScheme}.png`, fullPage: true });
  }
  await page.emulateMedia({ colorScheme: "light", reducedMotion: "no-preference" });
  return found;
}

async function newPage(email) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 900 },
    reducedMotion: "reduce",
  });
  const page = await context.newPage();
  await signIn(page, service, email);
  return page;
}

describe("feedback", () => {
  it("is sent, answered by the staff, shown as a new reply and answered back", async () => {
    const page = await newPage(newEmail("author"));
    await page.goto(`${service.origin}/feedback?category=nonsense`);
    await page.getByRole("heading", { name: "Send feedback" }).waitFor();
    assert.equal(await page.getByLabel("General").isChecked(), true);
    await page.getByLabel("Bug report").check();
    await page.getByRole("button", { name: "Send" }).click();
    await page.getByText("Write a message").first().waitFor();
    assert.deepEqual(await axeViolations(page, "feedback-form"), []);
    await page.getByLabel("App (optional)").selectOption({ label: "Notes" });
    await page.getByLabel("Message").fill("Saving loses the last line");
    await page.getByRole("button", { name: "Send" }).click();
    await page.getByRole("heading", { name: "Thanks!" }).waitFor();

    const mine = await pageApi(page, "GET", "/api/feedback/mine");
    const id = mine.body.items[0].id;
    assert.equal(mine.body.items[0].app, "notes");

    const staff = await newPage(staffEmail);
    const answered = await pageApi(staff, "POST", `/api/feedback/${id}/replies`, {
      message: "Fixed in the next release",
    });
    assert.equal(answered.status, 200);

    await page.goto(`${service.origin}/feedback/mine`);
    await page.getByText("New reply").waitFor();
    assert.deepEqual(await axeViolations(page, "feedback-mine"), []);
    await page.getByRole("link", { name: /Bug report/ }).click();
    await page.getByText("Fixed in the next release").waitFor();
    const reply = page.getByLabel("Reply");
    await reply.fill("Thanks!");
    await reply.press("Enter");
    await page.locator(".message-text", { hasText: "Thanks!" }).waitFor();
    assert.equal(await reply.inputValue(), "");
    assert.deepEqual(await axeViolations(page, "feedback-thread"), []);
    const thread = await pageApi(page, "GET", `/api/feedback/${id}`);
    assert.equal(thread.body.feedback.unread, false, "opening the thread marked it seen");

    // Someone else's thread is simply not there.
    const other = await newPage(newEmail("other"));
    await other.goto(`${service.origin}/feedback/${id}`);
    await other.getByRole("heading", { name: "Feedback not found" }).waitFor();
  });
});
