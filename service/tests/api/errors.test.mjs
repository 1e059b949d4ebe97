import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { startService, Client, signedInClient, TRACE_ID } from "./support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

function assertProblem(r, status, code) {
  assert.equal(r.status, status, r.text);
  assert.match(r.headers.get("content-type"), /^application\/problem\+json/);
  assert.equal(r.json.status, status);
  assert.equal(r.json.code, code);
  assert.equal(typeof r.json.title, "string");
  assert.ok(Array.isArray(r.json.errors));
  assert.match(r.json.traceId, TRACE_ID);
  assert.ok(!/<html|stack|exception/i.test(r.text), r.text);
}

test("every failure is a problem document", async () => {
  const anon = new Client(service);
  const browser = await signedInClient(service);
  assertProblem(await anon.get("/api/no-such-thing"), 404, "not_found");
  assertProblem(await anon.get("/api"), 404, "not_found");
  const wrongMethod = await anon.request("PUT", "/api/iam/me");
  assertProblem(wrongMethod, 405, "method_not_allowed");
  assert.equal(wrongMethod.headers.get("allow"), "GET");
  assertProblem(await anon.get("/api/account"), 401, "unauthorized");
  assertProblem(await browser.request("PATCH", "/api/account", { raw: "{not json", headers: { "content-type": "application/json" } }), 400, "invalid");
  assertProblem(await browser.request("PATCH", "/api/account", { raw: "[1,2]", headers: { "content-type": "application/json" } }), 400, "invalid");
  const wrongTypes = await browser.patch("/api/account", { name: 12, weekStartDay: "mon", settings: [] });
  assertProblem(wrongTypes, 422, "invalid");
  assert.deepEqual(wrongTypes.json.errors.map((e) => e.field).sort(), ["name", "settings", "weekStartDay"]);
  for (const e of wrongTypes.json.errors) assert.equal(typeof e.message, "string");
});

test("bodies over their limit answer 413 and the connection survives for others", async () => {
  const browser = await signedInClient(service);
  const big = await browser.request("PATCH", "/api/account", { raw: JSON.stringify({ settings: { blob: "x".repeat(600 * 1024) } }), headers: { "content-type": "application/json" } });
  assertProblem(big, 413, "too_large");
  const huge = await browser.request("POST", "/api/iam/magic-link", { raw: "x".repeat(2 * 1024 * 1024), headers: { "content-type": "application/json" } });
  assertProblem(huge, 413, "too_large");
  assert.equal((await browser.get("/api/account")).status, 200);
});

test("the trace id comes from a well-formed traceparent, else it is fresh", async () => {
  const anon = new Client(service);
  const id = "4bf92f3577b34da6a3ce929d0e0e4736";
  const given = await anon.get("/api/nothing", { headers: { traceparent: `00-${id}-00f067aa0ba902b7-01` } });
  assert.equal(given.json.traceId, id);
  for (const bad of ["garbage", `00-${id.toUpperCase()}-00f067aa0ba902b7-01`, `00-${"0".repeat(32)}-00f067aa0ba902b7-01`]) {
    const r = await anon.get("/api/nothing", { headers: { traceparent: bad } });
    assert.match(r.json.traceId, TRACE_ID);
    assert.notEqual(r.json.traceId, id);
  }
});

test("cookie requests that change state from another site are refused", async () => {
  const browser = await signedInClient(service);
  const foreign = await browser.patch("/api/account", { name: "Mallory" }, { headers: { origin: "https://evil.example" } });
  assertProblem(foreign, 403, "forbidden");
  assertProblem(await browser.patch("/api/account", { name: "Null" }, { headers: { origin: "null" } }), 403, "forbidden");
  assert.equal((await browser.get("/api/account")).json.account.name, "");
  assert.equal((await browser.patch("/api/account", { name: "Ada" }, { headers: { origin: service.origin } })).status, 200);
  assert.equal((await browser.patch("/api/account", { name: "Ada" }, { headers: { origin: service.base } })).status, 200);
  assert.equal((await browser.patch("/api/account", { name: "Ada" })).status, 200);
  // Reads from anywhere are harmless: the browser's own rules keep their answers.
  assert.equal((await browser.get("/api/account", { headers: { origin: "https://evil.example" } })).status, 200);
});

test("CORS answers the desktop origin only, without credentials", async () => {
  const anon = new Client(service);
  const desktop = "quorvantis-app://localhost";
  const pre = await anon.request("OPTIONS", "/api/account", { headers: { origin: desktop, "access-control-request-method": "PATCH", "access-control-request-headers": "authorization, content-type, traceparent, baggage" } });
  assert.equal(pre.status, 204);
  assert.equal(pre.headers.get("access-control-allow-origin"), desktop);
  const allowed = pre.headers.get("access-control-allow-headers").toLowerCase();
  for (const h of ["authorization", "content-type", "traceparent", "baggage"]) assert.ok(allowed.includes(h), h);
  assert.equal(pre.headers.get("access-control-allow-credentials"), null);
  const other = await anon.request("OPTIONS", "/api/account", { headers: { origin: "https://evil.example", "access-control-request-method": "GET" } });
  assert.equal(other.status, 403);
  assert.equal(other.headers.get("access-control-allow-origin"), null);
  const real = await anon.get("/api/iam/me", { headers: { origin: desktop } });
  assert.equal(real.headers.get("access-control-allow-origin"), desktop);
  assert.equal((await anon.get("/api/iam/me", { headers: { origin: "https://evil.example" } })).headers.get("access-control-allow-origin"), null);
});

test("the web client's files: immutable assets, fresh worker, the shell everywhere else", async () => {
  const anon = new Client(service);
  const asset = await anon.get("/assets/app-abc123.js");
  assert.equal(asset.status, 200);
  assert.equal(asset.headers.get("cache-control"), "public, max-age=31536000, immutable");
  assert.match(asset.headers.get("content-type"), /javascript/);
  for (const p of ["/sw.js", "/manifest.webmanifest"]) assert.equal((await anon.get(p)).headers.get("cache-control"), "no-cache", p);
  // The service worker takes its policy from its own script: it must be able to fetch.
  assert.equal((await anon.get("/sw.js")).headers.get("content-security-policy"), null);
  assert.equal(asset.headers.get("content-security-policy"), null);
  for (const p of ["/", "/notes/123", "/iam/verify?token=abc", "/Account/Settings"]) {
    const r = await anon.get(p);
    assert.equal(r.status, 200, p);
    assert.match(r.text, /<title>Quorvantis<\/title>/, p);
    const csp = r.headers.get("content-security-policy");
    assert.match(csp, /script-src 'self'[^;]* 'sha256-/);
    assert.match(csp, /frame-ancestors 'none'/);
  }
  const missing = await anon.get("/assets/gone-123.js");
  assert.equal(missing.status, 404);
  assert.ok(!missing.text.includes("<title>"));
  for (const p of ["/../../etc/passwd", "/assets/%2e%2e/%2e%2e/etc/passwd", "/%2e%2e%2fetc%2fpasswd"]) {
    const r = await anon.get(p);
    assert.ok(!r.text.includes("root:"), p);
  }
  for (const r of [asset, missing, await anon.get("/api/iam/me")]) {
    assert.equal(r.headers.get("x-content-type-options"), "nosniff");
    assert.equal(r.headers.get("referrer-policy"), "no-referrer");
  }
});

test("telemetry batches are checked and logged", async () => {
  const anon = new Client(service);
  const batch = {
    version: "test",
    sentAt: new Date().toISOString(),
    events: [{ name: "page_viewed", props: { referrerHost: null, utm: null }, occurredAt: new Date().toISOString(), route: "/", traceId: null }],
    telemetry: [{ kind: "error", occurredAt: new Date().toISOString(), message: "Boom", stack: null, route: "/", traceId: null, breadcrumbs: [] }],
  };
  const ok = await anon.request("POST", "/api/beacon", { raw: JSON.stringify(batch), headers: { "content-type": "text/plain;charset=UTF-8" } });
  assert.equal(ok.status, 204);
  const browser = await signedInClient(service);
  assert.equal((await browser.request("POST", "/api/beacon", { raw: JSON.stringify(batch), headers: { "content-type": "text/plain", origin: service.origin } })).status, 204);
  const log = join(service.dataDir, "telemetry", "telemetry.log");
  assert.ok(existsSync(log));
  const lines = readFileSync(log, "utf8").trim().split("\n").map((l) => JSON.parse(l));
  assert.equal(lines.length, 2);
  assert.equal(lines[0].batch.telemetry[0].message, "Boom");
  assert.equal(lines[1].accountId, browser.account.id);

  for (const raw of ["not json", "[]", JSON.stringify({ sentAt: "x" }), JSON.stringify({ ...batch, events: "no" }), JSON.stringify({ ...batch, telemetry: [{ kind: "other", occurredAt: "x" }] })]) {
    assertProblem(await anon.request("POST", "/api/beacon", { raw, headers: { "content-type": "text/plain" } }), 400, "invalid");
  }
  const tooBig = await anon.request("POST", "/api/beacon", { raw: JSON.stringify({ ...batch, pad: "x".repeat(70 * 1024) }), headers: { "content-type": "text/plain" } });
  assertProblem(tooBig, 413, "too_large");
});
