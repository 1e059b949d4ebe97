import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  startService, Client, linkFromOutbox, tokenOf, uniqueEmail, signedInClient, pkcePair, TRACE_ID,
} from "./support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

test("an e-mailed link signs the browser in, once", async () => {
  const browser = new Client(service);
  const email = uniqueEmail("Ada");
  const asked = await browser.post("/api/iam/magic-link", { email: `  ${email.toUpperCase()} `, timezone: "Europe/Berlin", weekStartDay: 1 });
  assert.equal(asked.status, 204);
  const { link, text } = await linkFromOutbox(service, email.toLowerCase());
  assert.ok(link.startsWith(`${service.origin}/iam/verify?token=`), link);
  assert.match(text, /Subject: Your Quorvantis sign-in link/);
  assert.match(tokenOf(link), /^[A-Za-z0-9_-]{43}$/);

  const verified = await browser.post("/api/iam/verify", { token: tokenOf(link) });
  assert.equal(verified.status, 200);
  const account = verified.json.account;
  assert.equal(account.email, email.toLowerCase());
  assert.equal(account.timezone, "Europe/Berlin");
  assert.equal(account.weekStartDay, 1);
  assert.deepEqual(account.permissions, []);
  // A new account reopens its note tabs on return.
  assert.deepEqual(account.settings, { notes: { restoreTabs: true } });
  assert.match(account.createdAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  const cookie = verified.setCookies.find((c) => c.startsWith("__Host-quorvantis_session="));
  assert.ok(cookie, "session cookie set");
  for (const attr of ["HttpOnly", "Secure", "Path=/", "SameSite=Lax"]) assert.ok(cookie.includes(attr), attr);

  const me = await browser.get("/api/iam/me");
  assert.equal(me.status, 200);
  assert.equal(me.json.id, account.id);

  const again = await new Client(service).post("/api/iam/verify", { token: tokenOf(link), confirm: true });
  assert.equal(again.status, 400);
  assert.equal(again.json.code, "invalid_token");
});

test("asking for a link answers the same for new and known addresses", async () => {
  const known = await signedInClient(service);
  const a = await new Client(service).post("/api/iam/magic-link", { email: known.email, timezone: "UTC", weekStartDay: 7 });
  const b = await new Client(service).post("/api/iam/magic-link", { email: uniqueEmail(), timezone: "UTC", weekStartDay: 7 });
  assert.equal(a.status, b.status);
  assert.equal(a.text, b.text);
  // A known account keeps its own settings.
  const me = await known.get("/api/iam/me");
  assert.equal(me.json.timezone, "Europe/Berlin");
});

test("a link opened in another browser asks for confirmation first", async () => {
  const email = uniqueEmail();
  await new Client(service).post("/api/iam/magic-link", { email, timezone: "UTC", weekStartDay: 1 });
  const { link } = await linkFromOutbox(service, email);
  const other = new Client(service);
  const first = await other.post("/api/iam/verify", { token: tokenOf(link) });
  assert.equal(first.status, 409);
  assert.equal(first.json.code, "confirmation_required");
  assert.equal(first.json.email, email);
  assert.match(first.json.traceId, TRACE_ID);
  assert.equal((await other.get("/api/iam/me")).json, null);
  const confirmed = await other.post("/api/iam/verify", { token: tokenOf(link), confirm: true });
  assert.equal(confirmed.status, 200);
  assert.equal((await other.get("/api/iam/me")).json.email, email);
});

test("bad sign-in input gets field errors or invalid_token", async () => {
  const c = new Client(service);
  const cases = [
    [{ email: "not an address" }, 422, "email", "Enter a valid email address"],
    [{}, 422, "email", "Required"],
    [{ email: 42 }, 422, "email", "Expected text"],
    [{ email: uniqueEmail(), weekStartDay: 9 }, 422, "weekStartDay", null],
    [{ email: uniqueEmail(), weekStartDay: "monday" }, 422, "weekStartDay", null],
  ];
  for (const [body, status, field, message] of cases) {
    const r = await c.post("/api/iam/magic-link", body);
    assert.equal(r.status, status, JSON.stringify(body));
    assert.equal(r.json.code, "invalid");
    const error = r.json.errors.find((e) => e.field === field);
    assert.ok(error, `${field} error for ${JSON.stringify(body)}`);
    if (message) assert.equal(error.message, message);
  }
  for (const token of ["nope", "", "a".repeat(43), "a.b"]) {
    const r = await c.post("/api/iam/verify", { token, confirm: true });
    assert.equal(r.status, token === "" ? 400 : 400, token);
    assert.equal(r.json.code, "invalid_token");
  }
});

test("sign-out ends the session and needs one", async () => {
  const browser = await signedInClient(service);
  const out = await browser.post("/api/iam/sign-out");
  assert.equal(out.status, 204);
  assert.equal((await browser.get("/api/iam/me")).json, null);
  const again = await browser.post("/api/iam/sign-out");
  assert.equal(again.status, 401);
  assert.equal(again.json.code, "unauthorized");
});

test("too many links for one address answer rate_limited", async () => {
  const limited = await startService(["--sign-in-limit-per-address", "2"]);
  try {
    const c = new Client(limited);
    const email = uniqueEmail();
    for (let i = 0; i < 2; i++) assert.equal((await c.post("/api/iam/magic-link", { email })).status, 204);
    const refused = await c.post("/api/iam/magic-link", { email: email.toUpperCase() });
    assert.equal(refused.status, 429);
    assert.equal(refused.json.code, "rate_limited");
    assert.equal((await c.post("/api/iam/magic-link", { email: uniqueEmail() })).status, 204);
  } finally {
    await limited.stop();
  }
});

test("too many links from one client answer rate_limited, whatever the address", async () => {
  const limited = await startService(["--sign-in-limit-per-client", "3"]);
  try {
    const c = new Client(limited);
    for (let i = 0; i < 3; i++) assert.equal((await c.post("/api/iam/magic-link", { email: uniqueEmail() })).status, 204);
    const refused = await c.post("/api/iam/magic-link", { email: uniqueEmail() });
    assert.equal(refused.status, 429);
    assert.equal(refused.json.code, "rate_limited");
    assert.match(refused.json.detail, /Too many requests/);
  } finally {
    await limited.stop();
  }
});

test("the desktop hand-off turns a one-time code into a bearer token", async () => {
  const browser = await signedInClient(service);
  const { verifier, challenge } = pkcePair();

  assert.equal((await new Client(service).post("/api/iam/desktop/codes", { challenge })).status, 401);
  const bad = await browser.post("/api/iam/desktop/codes", { challenge: "short" });
  assert.equal(bad.status, 422);
  assert.equal(bad.json.errors[0].field, "challenge");

  const issued = await browser.post("/api/iam/desktop/codes", { challenge });
  assert.equal(issued.status, 200);
  assert.match(issued.json.code, /^[A-Za-z0-9_-]{1,256}$/);

  // A wrong verifier uses the code up.
  const app = new Client(service);
  const wrong = await app.post("/api/iam/desktop/token", { code: issued.json.code, codeVerifier: pkcePair().verifier, deviceName: "Quorvantis for Linux" });
  assert.equal(wrong.status, 400);
  assert.equal(wrong.json.code, "invalid_token");
  const late = await app.post("/api/iam/desktop/token", { code: issued.json.code, codeVerifier: verifier, deviceName: "Quorvantis for Linux" });
  assert.equal(late.json.code, "invalid_token");

  const second = await browser.post("/api/iam/desktop/codes", { challenge });
  const exchanged = await app.post("/api/iam/desktop/token", { code: second.json.code, codeVerifier: verifier, deviceName: "Quorvantis for Linux" });
  assert.equal(exchanged.status, 200);
  assert.match(exchanged.json.token, /^[A-Za-z0-9_-]{1,256}$/);
  assert.equal(exchanged.setCookies.length, 0, "no cookie for the desktop");
  const replay = await app.post("/api/iam/desktop/token", { code: second.json.code, codeVerifier: verifier });
  assert.equal(replay.json.code, "invalid_token");

  const desktop = new Client(service, { bearer: exchanged.json.token });
  const me = await desktop.get("/api/account");
  assert.equal(me.status, 200);
  assert.equal(me.json.account.id, browser.account.id);

  // Signing out on the desktop revokes the token, not the browser's session.
  assert.equal((await desktop.post("/api/iam/sign-out")).status, 204);
  assert.equal((await desktop.get("/api/account")).status, 401);
  assert.equal((await browser.get("/api/account")).status, 200);
});

test("a malformed bearer token is no session", async () => {
  for (const token of ["", "x y", "a".repeat(300), "abc.def"]) {
    const r = await new Client(service, { bearer: token }).get("/api/account");
    assert.equal(r.status, 401, token);
    assert.equal(r.json.code, "unauthorized");
  }
});
