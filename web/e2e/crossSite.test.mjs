// A page on a second loopback origin auto-submits sign-in forms at the
// service (login CSRF): the browser must stay signed in as its own account.
import { after, before, it } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { launchBrowser, newEmail, signIn, signInLink, startService, pageApi } from "./harness.mjs";

let service;
let browser;
let evil;
let pages = {};

before(async () => {
  service = await startService();
  browser = await launchBrowser();
  evil = createServer((req, res) => {
    res.setHeader("content-type", "text/html; charset=utf-8");
    res.end(pages[req.url] ?? "<!doctype html><title>nothing</title>");
  });
  await new Promise((r) => evil.listen(0, "127.0.0.1", r));
});
after(async () => {
  await browser?.close();
  await service?.stop();
  await new Promise((r) => evil?.close(r) ?? r());
});

// A form whose text/plain body is the given JSON: the browser writes
// "name=value", so the name holds everything up to a string the "=" ends.
function autoSubmit(action, json) {
  const text = JSON.stringify({ ...json, x: "" });
  const name = text.slice(0, -2);
  const escape = (s) => s.replace(/&/g, "&amp;").replace(/"/g, "&quot;");
  return `<!doctype html><title>prize</title>
<form method="post" enctype="text/plain" action="${service.origin}${action}">
<input name="${escape(name)}" value='"}'></form>
<script>document.forms[0].submit()</script>`;
}

it(
  "a page on another origin cannot sign the browser in as someone else",
  { timeout: 60000 },
  async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const victim = newEmail("victim");
    await signIn(page, service, victim);
    const me = await pageApi(page, "GET", "/api/iam/me");
    assert.equal(me.body.email, victim);

    // The attacker's own link, asked for outside the browser.
    const attacker = newEmail("attacker");
    const asked = Date.now() - 1000;
    const r = await fetch(`${service.origin}/api/iam/magic-link`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ email: attacker, timezone: "UTC", weekStartDay: 1 }),
    });
    assert.equal(r.status, 204);
    const token = new URL(await signInLink(service, attacker, asked)).searchParams.get("token");

    const evilOrigin = `http://127.0.0.1:${evil.address().port}`;
    pages["/verify"] = autoSubmit("/api/iam/verify", { token, confirm: true });
    pages["/link"] = autoSubmit("/api/iam/magic-link", { email: attacker });
    for (const [path, action] of [
      ["/verify", "/api/iam/verify"],
      ["/link", "/api/iam/magic-link"],
    ]) {
      const answered = page.waitForResponse((res) => res.url() === service.origin + action);
      await page.goto(evilOrigin + path);
      const res = await answered;
      assert.equal(res.status(), 403, action);
      assert.equal(await res.headerValue("set-cookie"), null, action);
    }

    await page.goto(service.origin + "/");
    const after = await pageApi(page, "GET", "/api/iam/me");
    assert.equal(after.body.email, victim);
    await context.close();
  },
);
