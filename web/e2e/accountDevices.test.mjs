// The account page lists every signed-in device; "Sign out" on one ends that
// device's session, and "Sign out everywhere else" ends all but this one.
import { after, before, it } from "node:test";
import assert from "node:assert/strict";
import {
  accessibilityProblems,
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

it("signs other devices out from the account page", { timeout: 90000 }, async () => {
  const email = newEmail("devices");
  const contexts = [];
  const pages = [];
  for (let i = 0; i < 3; i++) {
    const context = await browser.newContext();
    contexts.push(context);
    const page = await context.newPage();
    await signIn(page, service, email);
    pages.push(page);
  }
  const [mine, second, third] = pages;
  await mine.goto(service.origin + "/account");
  const section = mine.getByRole("region", { name: "Signed-in devices" });
  const buttons = section.getByRole("list").getByRole("button");
  await section
    .getByRole("button", { name: /^Sign out / })
    .nth(2)
    .waitFor();
  assert.equal(await buttons.count(), 3);
  await section.getByText(/\(this device\)$/).waitFor();
  for (const colorScheme of ["light", "dark"]) {
    await mine.emulateMedia({ colorScheme });
    assert.deepEqual(await accessibilityProblems(mine, "#signed-in-devices"), [], colorScheme);
  }
  await mine.emulateMedia({ colorScheme: null });

  // One other device: the first row that is not this one.
  const rows = section.getByRole("listitem");
  const other = rows.filter({ hasNotText: "(this device)" }).first();
  await other.getByRole("button", { name: /^Sign out/ }).click();
  await buttons.nth(2).waitFor({ state: "detached" });
  assert.equal(await buttons.count(), 2);
  const statuses = [];
  for (const page of [second, third])
    statuses.push((await pageApi(page, "GET", "/api/account")).status);
  assert.deepEqual(statuses.sort(), [200, 401]);

  await section.getByRole("button", { name: "Sign out everywhere else" }).click();
  await section
    .getByRole("button", { name: "Sign out everywhere else" })
    .and(mine.locator(":disabled"))
    .waitFor();
  for (const page of [second, third])
    assert.equal((await pageApi(page, "GET", "/api/account")).status, 401);
  assert.equal((await pageApi(mine, "GET", "/api/account")).status, 200);
  for (const c of contexts) await c.close();
});
