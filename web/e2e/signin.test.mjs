import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import {
  launchBrowser,
  newEmail,
  onboardAccount,
  signIn,
  signInLink,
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

async function freshPage() {
  const context = await browser.newContext();
  const page = await context.newPage();
  return { context, page };
}

const storage = (page) => page.evaluate(() => ({ ...localStorage }));

describe("signing in", () => {
  it(
    "signs a new user in through the e-mailed link and shows the shell",
    { timeout: 60000 },
    async () => {
      const { context, page } = await freshPage();
      const refusals = [];
      page.on("console", (m) => {
        if (/Content.Security.Policy/i.test(m.text())) refusals.push(m.text());
      });
      page.on("pageerror", (e) => refusals.push(String(e)));
      await page.goto(service.origin + "/");
      await page.waitForURL(`${service.origin}/login`);
      await page.getByText("We email you a link. No password to remember.").waitFor();
      const email = newEmail("new");
      await signIn(page, service, email);
      // A new account is asked to set up first.
      assert.equal(new URL(page.url()).pathname, "/setup");
      await page.getByRole("button", { name: "Skip setup" }).click();
      await page.waitForURL(`${service.origin}/`);
      await page.getByRole("heading", { name: "Dashboard", level: 1 }).waitFor();
      const nav = page.getByRole("navigation", { name: "Main" });
      assert.equal(await nav.getByRole("link").count(), 13);
      await page.getByRole("link", { name: `Account (${email})` }).waitFor();
      assert.equal(await page.title(), "Dashboard · Quorvantis");
      const saved = await storage(page);
      assert.match(saved["quorvantis:account"], /^[0-9a-f-]{36}$/i);
      // The theme toggle cycles system → light → dark and stores the bare word.
      await page.getByRole("button", { name: "Theme: System. Switch to Light" }).click();
      await page.getByRole("button", { name: "Theme: Light. Switch to Dark" }).click();
      await page.getByRole("button", { name: "Theme: Dark. Switch to System" }).waitFor();
      assert.equal(
        await page.evaluate(() => document.documentElement.classList.contains("dark")),
        true,
      );
      assert.equal((await storage(page)).theme, "dark");
      // A signed-in user who opens the sign-in page goes to the dashboard.
      await page.goto(service.origin + "/login");
      await page.waitForURL(`${service.origin}/`);
      // The service's content security policy lets every part of the shell run.
      assert.deepEqual(refusals, []);
      await context.close();
    },
  );

  it(
    "sends a signed-out visitor to /login?next=… and back there after signing in",
    { timeout: 60000 },
    async () => {
      const { context, page } = await freshPage();
      await page.goto(service.origin + "/Account/Settings");
      await page.waitForURL(`${service.origin}/login?next=%2FAccount%2FSettings`);
      const email = newEmail("next");
      await onboardAccount(browser, service, email);
      await page.getByLabel("Email").fill(email);
      const asked = Date.now() - 1000;
      await page.getByRole("button", { name: "Email me a sign-in link" }).click();
      await page
        .getByText(`If an account can be used for ${email}, a sign-in link is on its way.`, {
          exact: false,
        })
        .waitFor();
      await page.getByRole("button", { name: /Send again in \d+ s/ }).waitFor();
      await page.goto(await signInLink(service, email, asked));
      await page.waitForURL(`${service.origin}/Account/Settings`);
      await page.getByRole("heading", { name: "Settings", level: 1 }).waitFor();
      await context.close();
    },
  );

  it(
    "after another account signed out on this device, next still leads back",
    { timeout: 60000 },
    async () => {
      const { context, page } = await freshPage();
      await signIn(page, service, newEmail("before"));
      await page.goto(service.origin + "/account");
      await page.getByRole("button", { name: "Sign out", exact: true }).click();
      await page.waitForURL(`${service.origin}/login`);
      const later = newEmail("after");
      await onboardAccount(browser, service, later);
      await signIn(page, service, later, "/login?next=%2Faccount%2Fsettings");
      assert.equal(new URL(page.url()).pathname, "/account/settings");
      await context.close();
    },
  );

  it("never follows a next of //evil.example/x", { timeout: 60000 }, async () => {
    const { context, page } = await freshPage();
    const email = newEmail("evil");
    await onboardAccount(browser, service, email);
    await signIn(page, service, email, "/login?next=%2F%2Fevil.example%2Fx");
    const url = new URL(page.url());
    assert.equal(url.origin, service.origin);
    assert.equal(url.pathname, "/");
    assert.equal((await storage(page))["quorvantis:return-to"], undefined);
    await context.close();
  });

  it(
    "signing in as a second account removes the first account's keys but keeps the theme",
    { timeout: 60000 },
    async () => {
      const { context, page } = await freshPage();
      await signIn(page, service, newEmail("first"));
      await page.evaluate(() => {
        localStorage.setItem("quorvantis:chat-drafts", '{"c1":"draft"}');
        localStorage.setItem("notes-open-tabs", '["n1"]');
        localStorage.setItem("theme", "dark");
        localStorage.setItem("chats:panel-width", "320");
      });
      const first = (await storage(page))["quorvantis:account"];
      // The second account's link is asked for and opened in the same browser, still signed in.
      const second = newEmail("second");
      await onboardAccount(browser, service, second);
      const asked = Date.now() - 1000;
      const status = await page.evaluate(
        (email) =>
          fetch("/api/iam/magic-link", {
            method: "POST",
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({ email, timezone: "UTC", weekStartDay: 1 }),
          }).then((r) => r.status),
        second,
      );
      assert.equal(status, 204);
      await page.goto(await signInLink(service, second, asked));
      await page.waitForURL(`${service.origin}/`);
      await page.getByRole("link", { name: `Account (${second})` }).waitFor();
      const after = await storage(page);
      assert.notEqual(after["quorvantis:account"], first);
      assert.equal(after["quorvantis:chat-drafts"], undefined);
      assert.equal(after["notes-open-tabs"], undefined);
      assert.equal(after.theme, "dark");
      assert.equal(after["chats:panel-width"], "320");
      await context.close();
    },
  );

  it(
    "a session that the service ends sends the page to /login with the session-ended lead",
    { timeout: 60000 },
    async () => {
      const { context, page } = await freshPage();
      const email = newEmail("ended");
      await onboardAccount(browser, service, email);
      await signIn(page, service, email);
      await page.evaluate(() => localStorage.setItem("quorvantis:notes:unsaved:n1", "kept"));
      await page.getByRole("link", { name: /^Account \(/ }).click();
      await page.getByRole("heading", { name: "Account", level: 1 }).waitFor();
      // End the session on the service's side, with the browser's own cookie.
      const cookies = await context.cookies(service.origin);
      const header = cookies.map((c) => `${c.name}=${c.value}`).join("; ");
      const r = await fetch(`${service.origin}/api/iam/sign-out`, {
        method: "POST",
        headers: { Cookie: header, Origin: service.origin },
      });
      assert.equal(r.status, 204);
      await page.getByRole("textbox", { name: "Name", exact: true }).fill("Someone");
      await page.getByRole("button", { name: "Save" }).click();
      await page.waitForURL(`${service.origin}/login?next=%2Faccount`);
      await page
        .getByText(
          "Your session has ended. Sign in again to pick up where you left off: edits that had not been saved are kept on this device.",
        )
        .waitFor();
      assert.equal((await storage(page))["quorvantis:notes:unsaved:n1"], "kept");
      await context.close();
    },
  );

  it(
    "a link opened in another browser asks first, then signs in there",
    { timeout: 60000 },
    async () => {
      const asking = await freshPage();
      const email = newEmail("other");
      await onboardAccount(browser, service, email);
      await asking.page.goto(service.origin + "/login");
      const asked = Date.now() - 1000;
      await asking.page.getByLabel("Email").fill(email);
      await asking.page.getByRole("button", { name: "Email me a sign-in link" }).click();
      await asking.page.getByRole("heading", { name: "Check your email" }).waitFor();
      const link = await signInLink(service, email, asked);
      const { context, page } = await freshPage();
      await page.goto(link);
      await page.getByRole("heading", { name: "Sign in on this device?" }).waitFor();
      await page
        .getByText(`This link was requested from another browser. Sign in as ${email} here?`)
        .waitFor();
      await page.getByRole("button", { name: "Sign in" }).click();
      await page.waitForURL(`${service.origin}/`);
      await page.getByRole("link", { name: `Account (${email})` }).waitFor();
      await asking.context.close();
      await context.close();
    },
  );

  it(
    "a refused link request shows the service's message on the form",
    { timeout: 60000 },
    async () => {
      const { context, page } = await freshPage();
      const email = newEmail("limit");
      await page.goto(service.origin + "/login");
      // One address may ask for a handful of links in a quarter of an hour.
      for (let i = 0; i < 10; i++) {
        await page.getByLabel("Email").fill(email);
        await page.getByRole("button", { name: "Email me a sign-in link" }).click();
        const sent = page.getByRole("heading", { name: "Check your email" });
        const refused = page.locator(".error-summary");
        await sent.or(refused).waitFor();
        if (await refused.isVisible()) break;
        await page.getByRole("button", { name: "Use a different email" }).click();
      }
      const summary = page.locator(".error-summary");
      assert.equal(await summary.isVisible(), true);
      const answer = await fetch(`${service.origin}/api/iam/magic-link`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ email, timezone: "UTC", weekStartDay: 1 }),
      });
      assert.equal(answer.status, 429);
      const { detail, title } = await answer.json();
      assert.ok((await summary.innerText()).includes(detail ?? title), await summary.innerText());
      assert.equal(await page.getByLabel("Email").inputValue(), email);
      await context.close();
    },
  );

  it("an expired or used link says so", { timeout: 60000 }, async () => {
    const { context, page } = await freshPage();
    const email = newEmail("used");
    await signIn(page, service, email);
    const link = await signInLink(service, email);
    const other = await browser.newContext();
    const p2 = await other.newPage();
    await p2.goto(link);
    await p2.getByRole("heading", { name: "Could not sign you in" }).waitFor();
    await p2.getByText("This link has expired or was already used.").waitFor();
    assert.equal(new URL(p2.url()).searchParams.has("token"), false);
    await other.close();
    await context.close();
  });
});

describe("desktop hand-off in the browser", () => {
  it(
    "a signed-out browser goes through /login and back, then gets a code for the app",
    { timeout: 60000 },
    async () => {
      const { context, page } = await freshPage();
      const challenge = createHash("sha256")
        .update("verifier-" + Date.now())
        .digest("base64url");
      const path = `/desktop/sign-in?challenge=${challenge}&state=st4te`;
      await page.goto(service.origin + path);
      await page.waitForURL((url) => url.pathname === "/login");
      assert.equal(new URL(page.url()).searchParams.get("next"), path);
      const email = newEmail("desk");
      await signIn(page, service, email, new URL(page.url()).pathname + new URL(page.url()).search);
      assert.equal(new URL(page.url()).pathname + new URL(page.url()).search, path);
      await page.getByRole("heading", { name: "Sign in to the desktop app" }).waitFor();
      await page
        .getByText(`The Quorvantis app on this computer will be signed in as ${email}.`)
        .waitFor();
      // The codes pass through on their way from the service, so the test can compare them.
      const codes = [];
      await page.route("**/api/iam/desktop/codes", async (route) => {
        const response = await route.fetch();
        const body = await response.json();
        codes.push(body.code);
        await route.fulfill({ response, json: body });
      });
      await page.getByRole("button", { name: "Open the app" }).click();
      await page.getByText("You can close this tab once the app has opened.").waitFor();
      await page.getByRole("button", { name: "Open the app again" }).click();
      for (let i = 0; i < 50 && codes.length < 2; i++) await new Promise((r) => setTimeout(r, 100));
      assert.equal(codes.length, 2);
      assert.notEqual(codes[0], codes[1]);
      await context.close();
    },
  );

  it("without both parameters it asks to start from the app", { timeout: 60000 }, async () => {
    const { context, page } = await freshPage();
    await signIn(page, service, newEmail("desk2"));
    await page.goto(service.origin + "/desktop/sign-in?state=only");
    await page.getByText("Open this page from the desktop app: choose Sign in there.").waitFor();
    await context.close();
  });
});

describe("account", () => {
  it(
    "signs out: the service session ends and the account's local data goes",
    { timeout: 60000 },
    async () => {
      const { context, page } = await freshPage();
      await signIn(page, service, newEmail("out"));
      await page.evaluate(() => localStorage.setItem("quorvantis:timer", "{}"));
      await page.goto(service.origin + "/account");
      await page.getByRole("button", { name: "Sign out", exact: true }).click();
      await page.waitForURL(`${service.origin}/login`);
      await page.getByRole("heading", { name: "Sign in" }).waitFor();
      const s = await storage(page);
      assert.equal(s["quorvantis:account"], "");
      assert.equal(s["quorvantis:timer"], undefined);
      const me = await page.evaluate(() => fetch("/api/iam/me").then((r) => r.json()));
      assert.equal(me, null);
      await context.close();
    },
  );

  it(
    "deletes the account after the address is typed in another case with spaces",
    { timeout: 60000 },
    async () => {
      const { context, page } = await freshPage();
      const email = newEmail("delete");
      await signIn(page, service, email);
      await page.goto(service.origin + "/account/delete");
      const field = page.getByLabel("Email", { exact: true });
      await field.fill("someone@else.example");
      await page.getByRole("button", { name: "Delete everything" }).click();
      await page.getByText("Type your account email to confirm").first().waitFor();
      await field.fill(`  ${email.toUpperCase()} `);
      await page.getByRole("button", { name: "Delete everything" }).click();
      await page.waitForURL((url) => url.pathname === "/login");
      const me = await page.evaluate(() => fetch("/api/iam/me").then((r) => r.json()));
      assert.equal(me, null);
      assert.equal((await storage(page))["quorvantis:account"], "");
      await context.close();
    },
  );

  it(
    "the settings page saves the time zone and the week start and refetches",
    { timeout: 60000 },
    async () => {
      const { context, page } = await freshPage();
      await signIn(page, service, newEmail("settings"));
      await page.goto(service.origin + "/account/settings");
      const zone = page.getByLabel("Timezone");
      await zone.selectOption("Asia/Tokyo");
      await page.getByText("Saved.").first().waitFor();
      const week = page.getByLabel("Week starts on");
      await week.selectOption({ label: "Wednesday" });
      await page.getByText("Saved.").nth(1).waitFor();
      const me = await page.evaluate(() => fetch("/api/iam/me").then((r) => r.json()));
      assert.equal(me.timezone, "Asia/Tokyo");
      assert.equal(me.weekStartDay, 3);
      await page.reload();
      assert.equal(await page.getByLabel("Timezone").inputValue(), "Asia/Tokyo");
      assert.equal(await page.getByLabel("Week starts on").inputValue(), "3");
      await context.close();
    },
  );

  it("saves the name once it differs and is not blank", { timeout: 60000 }, async () => {
    const { context, page } = await freshPage();
    await signIn(page, service, newEmail("name"));
    await page.goto(service.origin + "/account");
    const name = page.getByRole("textbox", { name: "Name", exact: true });
    const save = page.getByRole("button", { name: "Save" });
    await name.fill("   ");
    assert.equal(await save.isDisabled(), true);
    await name.fill("  Ada  ");
    await save.click();
    await page.getByText("Saved.").waitFor();
    await page.reload();
    assert.equal(
      await page.getByRole("textbox", { name: "Name", exact: true }).inputValue(),
      "Ada",
    );
    assert.equal(await page.getByRole("button", { name: "Save" }).isDisabled(), true);
    await context.close();
  });

  it(
    "a refresh that fails with a 503 keeps the data and offers Retry",
    { timeout: 60000 },
    async () => {
      const { context, page } = await freshPage();
      const email = newEmail("refresh");
      await signIn(page, service, email);
      await page.goto(service.origin + "/account");
      await page.getByRole("main").getByText(email, { exact: true }).waitFor();
      // The service stops answering the account for a while (as a deploy or an overload would).
      let failing = true;
      await page.route("**/api/account", (route) =>
        failing && route.request().method() === "GET"
          ? route.fulfill({ status: 503, body: "" })
          : route.continue(),
      );
      await page.getByRole("textbox", { name: "Name", exact: true }).fill("Grace");
      await page.getByRole("button", { name: "Save" }).click();
      const toasts = page.getByRole("region", { name: "Refresh problems" });
      await toasts
        .getByText(
          /^Could not refresh: The server couldn't finish this\. Try again in a moment\. \(ref [0-9a-f]{8}\)\. Showing what was loaded before\.$/,
        )
        .waitFor();
      await page.getByRole("main").getByText(email, { exact: true }).waitFor();
      failing = false;
      const reloaded = page.waitForResponse(
        (r) => r.url().endsWith("/api/account") && r.request().method() === "GET" && r.ok(),
      );
      // F8 moves focus into the newest toast; its Retry is reachable from the keyboard.
      await page.keyboard.press("F8");
      assert.equal(
        await page.evaluate(
          () => !!document.activeElement?.closest('[aria-label="Refresh problems"]'),
        ),
        true,
      );
      await page.keyboard.press("Tab");
      assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Retry");
      await page.keyboard.press("Enter");
      await reloaded;
      assert.equal(await toasts.getByText(/Could not refresh/).count(), 0);
      await context.close();
    },
  );

  it("reorders the navigation by dragging once reordering is on", { timeout: 60000 }, async () => {
    const { context, page } = await freshPage();
    await signIn(page, service, newEmail("drag"));
    await page.goto(service.origin + "/account/settings");
    await page.getByRole("switch", { name: "Reorder by dragging" }).first().check();
    const nav = page.getByRole("navigation", { name: "Main" });
    const labels = () => nav.getByRole("link").allInnerTexts();
    const timers = await nav.getByRole("link", { name: "Timers" }).boundingBox();
    const chats = await nav.getByRole("link", { name: "Chats" }).boundingBox();
    await page.mouse.move(timers.x + 20, timers.y + timers.height / 2);
    await page.mouse.down();
    for (let i = 1; i <= 12; i++)
      await page.mouse.move(timers.x + 20, timers.y + ((chats.y - timers.y) * i) / 12 + 2);
    // Let the list's animation settle over the drop place before letting go.
    await page.waitForTimeout(300);
    await page.mouse.move(timers.x + 20, chats.y + 4);
    await page.waitForTimeout(300);
    await page.mouse.up();
    await page.waitForFunction(() => {
      const links = [...document.querySelectorAll('nav[aria-label="Main"] a')].map(
        (a) => a.textContent,
      );
      return links[1] === "Timers";
    });
    await page.waitForTimeout(500);
    await page.reload();
    await nav.getByRole("link", { name: "Chats" }).waitFor();
    const after = (await labels()).map((t) => t.trim());
    assert.deepEqual(after.slice(0, 3), ["Dashboard", "Timers", "Chats"]);
    await context.close();
  });

  it("hides a navigation entry through the settings", { timeout: 60000 }, async () => {
    const { context, page } = await freshPage();
    await signIn(page, service, newEmail("hide"));
    await page.goto(service.origin + "/account/settings");
    const nav = page.getByRole("navigation", { name: "Main" });
    await nav.getByRole("link", { name: "Diagrams" }).waitFor();
    await page.getByRole("switch", { name: "Diagrams" }).uncheck();
    await nav.getByRole("link", { name: "Diagrams" }).waitFor({ state: "detached" });
    await page.reload();
    await nav.getByRole("link", { name: "Files" }).waitFor();
    assert.equal(await nav.getByRole("link", { name: "Diagrams" }).count(), 0);
    await context.close();
  });
});

describe("pages", () => {
  it(
    "an error just before the tab closes still reaches the service",
    { timeout: 60000 },
    async () => {
      const { context, page } = await freshPage();
      await page.goto(service.origin + "/terms");
      await page.getByRole("heading", { name: "Terms of Service" }).waitFor();
      const before = (service.log().match(/\/api\/beacon\b[^\n]*\b204\b/g) ?? []).length;
      await page.evaluate(() =>
        setTimeout(() => {
          throw new Error("boom before closing");
        }),
      );
      await page.waitForTimeout(100);
      await page.close({ runBeforeUnload: true });
      for (let i = 0; i < 50; i++) {
        const now = (service.log().match(/\/api\/beacon\b[^\n]*\b204\b/g) ?? []).length;
        if (now > before) break;
        await new Promise((r) => setTimeout(r, 100));
      }
      assert.ok((service.log().match(/\/api\/beacon\b[^\n]*\b204\b/g) ?? []).length > before);
      await context.close();
    },
  );

  it("an unknown path shows Page not found outside the layout", { timeout: 60000 }, async () => {
    const { context, page } = await freshPage();
    await page.goto(service.origin + "/no/such/page");
    await page.getByRole("heading", { name: "Page not found" }).waitFor();
    await page.getByText("That page does not exist. Check the address.").waitFor();
    assert.equal(await page.getByRole("navigation", { name: "Main" }).count(), 0);
    await context.close();
  });

  it(
    'the theme stored as the JSON string "dark" paints dark before the app\'s scripts run',
    { timeout: 60000 },
    async () => {
      const { context, page } = await freshPage();
      await page.goto(service.origin + "/terms");
      await page.evaluate(() => localStorage.setItem("theme", '"dark"'));
      // No script of the application is allowed to load: only the page's own inline script runs.
      await page.route("**/assets/**", (route) => route.abort());
      await page.goto(service.origin + "/login", { waitUntil: "domcontentloaded" });
      const state = await page.evaluate(() => ({
        dark: document.documentElement.classList.contains("dark"),
        background: getComputedStyle(document.documentElement).backgroundColor,
        themeColor: document.querySelector('meta[name="theme-color"]').getAttribute("content"),
        mark: !!document.getElementById("boot-mark"),
      }));
      assert.deepEqual(state, {
        dark: true,
        background: "rgb(14, 14, 16)",
        themeColor: "#0e0e10",
        mark: true,
      });
      await context.close();
    },
  );
});

describe("keyboard", () => {
  it(
    "the skip link is the first stop and moves focus to the main region",
    { timeout: 60000 },
    async () => {
      const context = await browser.newContext();
      const page = await context.newPage();
      const email = newEmail("skip");
      await onboardAccount(browser, service, email);
      await signIn(page, service, email);
      await page.getByRole("heading", { name: "Dashboard", level: 1 }).waitFor();
      await page.evaluate(() => document.activeElement?.blur());
      await page.keyboard.press("Tab");
      assert.equal(
        await page.evaluate(() => document.activeElement?.textContent?.trim()),
        "Skip to content",
      );
      await page.keyboard.press("Enter");
      assert.equal(await page.evaluate(() => document.activeElement?.id), "main");
      await context.close();
    },
  );
});
