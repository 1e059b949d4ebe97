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

// Staff tools against a real service: the Admin link and its unread dot, the inbox with its
// read/unread flip and the thread's staff view; to anyone else the tools do not exist.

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

describe("administration", () => {
  it("a user without administer sees Page not found and no Admin link", async () => {
    const page = await newPage(newEmail("user"));
    await page.goto(`${service.origin}/admin/polls`);
    await page.getByRole("heading", { name: "Page not found" }).waitFor();
    assert.equal(await page.getByRole("link", { name: "Admin" }).count(), 0);
    await page.goto(`${service.origin}/admin/feedback`);
    await page.getByRole("heading", { name: "Page not found" }).waitFor();
    // The service refuses the request too: hiding the page is not the check.
    assert.equal((await pageApi(page, "GET", "/api/admin/feedback")).status, 404);
  });

  it("the staff see the dot, read the inbox, flip a row and answer a thread", async () => {
    const author = await newPage(newEmail("author"));
    await pageApi(author, "POST", "/api/feedback", {
      category: "feature_idea",
      message: "Add a dark theme for print",
    });
    const staff = await newPage(staffEmail);
    await staff.goto(`${service.origin}/`);
    const admin = staff.getByRole("link", { name: /^Admin/ });
    await admin.getByRole("img", { name: "You have unread feedback in the inbox" }).waitFor();
    await admin.click();
    await staff.getByRole("heading", { name: "Admin", level: 1 }).waitFor();
    await staff.getByRole("link", { name: "Feedback inbox" }).click();
    await staff.getByRole("heading", { name: "Feedback inbox" }).waitFor();
    await staff.getByText("Add a dark theme for print").waitFor();
    assert.deepEqual(await axeViolations(staff, "admin-inbox"), []);
    await staff.getByRole("button", { name: "Mark as read" }).click();
    await staff.getByRole("button", { name: "Mark as unread" }).waitFor();
    await admin.getByRole("img").waitFor({ state: "detached" });
    await staff.getByRole("button", { name: "Mark as unread" }).click();
    await staff.getByRole("button", { name: "Mark as read" }).waitFor();

    await staff.locator(".manage-row a").first().click();
    await staff.getByRole("link", { name: "Inbox" }).waitFor();
    await staff.getByLabel("Reply").fill("Good idea, planned");
    await staff.getByLabel("Reply").press("Enter");
    await staff.locator(".message-text", { hasText: "Good idea, planned" }).waitFor();

    await staff.getByRole("button", { name: "Mark reviewed" }).click();
    await staff.getByRole("button", { name: "Mark new" }).waitFor();
    assert.equal(await staff.getByRole("button", { name: "Mark reviewed" }).count(), 0);
    await staff.getByText("Not seen").waitFor();
    await staff.goto(`${service.origin}/account/settings`);
    await staff.getByRole("link", { name: "Open Admin" }).waitFor();

    await author.goto(`${service.origin}/feedback/mine`);
    await author.getByText("New reply").waitFor();
  });
});
