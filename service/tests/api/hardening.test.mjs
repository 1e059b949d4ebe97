import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { connect } from "node:net";
import { execFileSync } from "node:child_process";
import { rmSync, writeFileSync, readdirSync, existsSync, mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startService, Client, signedInClient, uniqueEmail, linkFromOutbox, outboxFiles, tokenOf, pkcePair } from "./support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

// Sends raw bytes on one connection; resolves with what came back once the
// service closes the connection (or after `wait` ms).
function rawExchange(port, text, wait = 3000) {
  return new Promise((resolve) => {
    const socket = connect(port, "127.0.0.1");
    let data = "";
    let closed = false;
    const timer = setTimeout(() => { socket.destroy(); resolve({ data, closed }); }, wait);
    socket.on("data", (c) => (data += c));
    socket.on("end", () => { closed = true; clearTimeout(timer); socket.destroy(); resolve({ data, closed }); });
    socket.on("error", () => {});
    socket.write(text);
  });
}

test("state-changing requests from another site are refused, signed in or not, and set no cookie", async () => {
  const victim = await signedInClient(service);
  const attacker = await signedInClient(service, uniqueEmail("mallory"));
  const email = uniqueEmail("mallory-link");
  await new Client(service).post("/api/iam/magic-link", { email, timezone: "UTC", weekStartDay: 1 });
  const { link } = await linkFromOutbox(service, email);
  const token = tokenOf(link);
  const json = JSON.stringify({ token, confirm: true, email, x: "=" });
  const bodies = [
    ["text/plain", json],
    ["application/x-www-form-urlencoded", `{"token":"${token}","confirm":true,"x":"=1"}`],
    ["application/json", json],
  ];
  const routes = [
    ["POST", "/api/iam/verify"],
    ["POST", "/api/iam/magic-link"],
    ["POST", "/api/iam/sign-out"],
    ["PATCH", "/api/account"],
    ["POST", "/api/iam/desktop/codes"],
  ];
  const origins = [
    "https://evil.example",
    "null",
    service.origin.replace("http:", "https:"), // same host and port, other scheme
    `http://localhost:${service.port + 1}`, // same host, other port
  ];
  for (const origin of origins) {
    for (const [method, path] of routes) {
      for (const [type, raw] of bodies) {
        for (const browser of [victim, new Client(service)]) {
          const r = await browser.request(method, path, { raw, headers: { origin, "content-type": type } });
          const where = `${origin} ${method} ${path} ${type} ${browser === victim ? "signed in" : "anonymous"}`;
          assert.equal(r.status, 403, where);
          assert.equal(r.json?.code, "forbidden", where);
          assert.deepEqual(r.setCookies, [], where);
        }
      }
    }
  }
  // The victim is still themselves, and the attacker's link was not used.
  assert.equal((await victim.get("/api/iam/me")).json.id, victim.account.id);
  assert.equal((await attacker.get("/api/iam/me")).json.id, attacker.account.id);
  const own = new Client(service);
  assert.equal((await own.post("/api/iam/verify", { token, confirm: true })).status, 200);
});

test("a body is read as JSON only when sent as application/json", async () => {
  const browser = await signedInClient(service);
  const raw = JSON.stringify({ name: "Plain" });
  for (const type of ["text/plain", "application/x-www-form-urlencoded", "multipart/form-data; boundary=x", ""]) {
    for (const origin of [undefined, service.origin]) {
      const headers = { "content-type": type, ...(origin ? { origin } : {}) };
      const r = await browser.request("PATCH", "/api/account", { raw, headers });
      assert.equal(r.status, 415, type);
      assert.equal(r.json.code, "unsupported_media_type");
      assert.match(r.headers.get("content-type"), /^application\/problem\+json/);
    }
  }
  const anon = new Client(service);
  const verify = await anon.request("POST", "/api/iam/verify", { raw: JSON.stringify({ token: "x".repeat(43), confirm: true }), headers: { "content-type": "text/plain" } });
  assert.equal(verify.status, 415);
  assert.deepEqual(verify.setCookies, []);
  for (const type of ["application/json", "application/json; charset=utf-8", "Application/JSON;charset=UTF-8"]) {
    const r = await browser.request("PATCH", "/api/account", { raw, headers: { "content-type": type, origin: service.origin } });
    assert.equal(r.status, 200, type);
  }
  // What sendBeacon sends stays accepted.
  const batch = { events: [] };
  const beacon = await anon.request("POST", "/api/beacon", { raw: JSON.stringify(batch), headers: { "content-type": "text/plain;charset=UTF-8", origin: service.origin } });
  assert.notEqual(beacon.status, 415);
});

test("the desktop origin may change state with its bearer token", async () => {
  const browser = await signedInClient(service);
  const { verifier, challenge } = pkcePair();
  const issued = await browser.post("/api/iam/desktop/codes", { challenge }, { headers: { origin: service.origin } });
  assert.equal(issued.status, 200);
  const desktop = new Client(service);
  const exchanged = await desktop.post("/api/iam/desktop/token", { code: issued.json.code, codeVerifier: verifier, deviceName: "Quorvantis for Linux" }, { headers: { origin: "quorvantis-app://localhost" } });
  assert.equal(exchanged.status, 200);
  const app = new Client(service, { bearer: exchanged.json.token });
  assert.equal((await app.patch("/api/account", { name: "Desk" }, { headers: { origin: "quorvantis-app://localhost" } })).status, 200);
  // The scheme's name is case-insensitive.
  for (const scheme of ["bearer", "BEARER", "Bearer"]) {
    const r = await fetch(`${service.base}/api/iam/me`, { headers: { authorization: `${scheme} ${exchanged.json.token}` } });
    assert.equal((await r.json())?.id, browser.account.id, scheme);
  }
});

test("a sign-in link that cannot be stored fails the request, and the service goes on", async () => {
  const own = await startService();
  try {
    const ask = (email) => new Client(own).post("/api/iam/magic-link", { email, timezone: "UTC", weekStartDay: 1 });
    // A removed outbox is made again.
    rmSync(own.outbox, { recursive: true, force: true });
    const email = uniqueEmail();
    assert.equal((await ask(email)).status, 204);
    assert.ok((await linkFromOutbox(own, email)).link);
    // An outbox that cannot be written to: the link is not reported as sent.
    rmSync(own.outbox, { recursive: true, force: true });
    writeFileSync(own.outbox, "not a folder");
    for (let i = 0; i < 3; i++) {
      const r = await ask(uniqueEmail());
      assert.equal(r.status, 503);
      assert.equal(r.json.code, "unavailable");
      assert.equal(r.json.detail, "We could not send the e-mail. Try again in a moment.");
    }
    assert.equal((await new Client(own).get("/api/iam/me")).status, 200);
    rmSync(own.outbox, { force: true });
    mkdirSync(own.outbox);
    const later = uniqueEmail();
    assert.equal((await ask(later)).status, 204);
    assert.ok((await linkFromOutbox(own, later)).link);
    assert.deepEqual(readdirSync(own.outbox).filter((f) => !f.endsWith(".eml")), [], "no partial message left");
  } finally {
    await own.stop();
  }
});

test("ambiguous framing answers 400 and closes the connection", async () => {
  const host = `Host: 127.0.0.1:${service.port}\r\n`;
  const post = (headers) => `POST /api/iam/magic-link HTTP/1.1\r\n${headers}Content-Type: application/json\r\n\r\n`;
  const cases = [
    ["chunked, identity", post(`${host}Transfer-Encoding: chunked, identity\r\n`)],
    ["xchunked", post(`${host}Transfer-Encoding: xchunked\r\n`)],
    ["two codings", post(`${host}Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n`)],
    ["no Host", "GET /api/iam/me HTTP/1.1\r\n\r\n"],
    ["two Hosts", `GET /api/iam/me HTTP/1.1\r\n${host}${host}\r\n`],
  ];
  for (const [name, text] of cases) {
    const { data, closed } = await rawExchange(service.port, text);
    assert.match(data, /^HTTP\/1\.1 400 /, name);
    assert.ok(closed, `${name}: connection closed`);
  }
  const fine = await rawExchange(service.port, `GET /api/iam/me HTTP/1.1\r\n${host}Connection: close\r\n\r\n`);
  assert.match(fine.data, /^HTTP\/1\.1 200 /);
});

test("every answer carries a referrer policy", async () => {
  for (const path of ["/", "/api/iam/me", "/api/nothing", "/objects/x"]) {
    const r = await fetch(service.base + path);
    assert.equal(r.headers.get("referrer-policy"), "no-referrer", path);
  }
});

test("U+0000 in any text field is a field error, and nothing is stored", async () => {
  const ada = await signedInClient(service);
  const note = (await ada.post("/api/notes", { title: "Plain" })).json;
  const cases = [
    ["POST", "/api/notes", { title: "a\u0000b" }, "title"],
    ["POST", "/api/notes", { title: "ok", body: "x\u0000" }, "body"],
    ["POST", "/api/notes", { title: "ok", tags: ["fine", "t\u0000g"] }, "tags/1"],
    ["POST", "/api/notes", { title: "ok", aliases: ["a\u0000"] }, "aliases/0"],
    ["PATCH", `/api/notes/${note.id}`, { title: "\u0000" }, "title"],
    ["POST", "/api/note-folders", { name: "f\u0000" }, "name"],
    ["POST", "/api/files/folders", { name: "f\u0000" }, "name"],
    ["PATCH", "/api/account", { name: "Ada\u0000Lovelace" }, "name"],
    ["PATCH", "/api/account", { settings: { theme: "d\u0000rk" } }, "settings/theme"],
  ];
  for (const [method, path, body, field] of cases) {
    const r = await ada.request(method, path, { body });
    assert.equal(r.status, 422, `${path} ${field}`);
    assert.deepEqual(r.json.errors.map((e) => e.field), [field], `${path} ${field}`);
    assert.match(r.json.errors[0].message, /U\+0000/);
  }
  assert.equal((await ada.get(`/api/notes/${note.id}`)).json.title, "Plain");
  assert.notEqual((await ada.get("/api/account")).json.name, "Ada");
});

test("a second service on the same data folder refuses to start", async () => {
  const database = service.args[service.args.indexOf("--database") + 1];
  await assert.rejects(startService([], { dataDir: service.dataDir, database }), (e) => {
    assert.match(e.message, /exited with 1/);
    assert.match(e.message, new RegExp(`another service is already using the data folder ${service.dataDir} \\(process ${service.pid}\\)`));
    return true;
  });
  assert.equal((await fetch(`${service.base}/api/iam/me`)).status, 200);
});

async function desktopToken(browser, deviceName) {
  const { verifier, challenge } = pkcePair();
  const issued = await browser.post("/api/iam/desktop/codes", { challenge });
  assert.equal(issued.status, 200);
  const body = { code: issued.json.code, codeVerifier: verifier, ...(deviceName === undefined ? {} : { deviceName }) };
  const exchanged = await new Client(service).post("/api/iam/desktop/token", body);
  assert.equal(exchanged.status, 200);
  return exchanged.json.token;
}

test("signed-in devices are listed and each can be signed out; only a browser approves a desktop", async () => {
  const email = uniqueEmail("devices");
  const laptop = await signedInClient(service, email);
  const token = await desktopToken(laptop);
  const app = new Client(service, { bearer: token });
  // A bearer cannot approve more desktops.
  const { challenge } = pkcePair();
  const minted = await app.post("/api/iam/desktop/codes", { challenge });
  assert.equal(minted.status, 403);
  assert.equal(minted.json.code, "forbidden");

  const listed = await laptop.get("/api/account/sessions");
  assert.equal(listed.status, 200);
  const byKind = Object.fromEntries(listed.json.items.map((i) => [i.kind, i]));
  assert.equal(listed.json.items.length, 2);
  assert.equal(byKind.app.deviceName, "Quorvantis for Linux");
  assert.equal(byKind.app.current, false);
  assert.equal(byKind.browser.current, true);
  for (const i of listed.json.items) {
    assert.match(i.createdAt, /^\d{4}-\d\d-\d\dT/);
    assert.match(i.lastUsedAt, /^\d{4}-\d\d-\d\dT/);
  }
  // Another account's session answers not found.
  const other = await signedInClient(service);
  assert.equal((await other.delete(`/api/account/sessions/${byKind.app.id}`)).status, 404);
  assert.equal((await app.get("/api/iam/me")).json?.id, laptop.account.id);

  // Signing one device out ends its token.
  assert.equal((await laptop.delete(`/api/account/sessions/${byKind.app.id}`)).status, 204);
  assert.equal((await app.get("/api/account")).status, 401);

  // "Sign out everywhere else" keeps only the asking session.
  const phone = await signedInClient(service, email);
  const second = new Client(service, { bearer: await desktopToken(phone, "Work laptop") });
  assert.equal((await phone.get("/api/account/sessions")).json.items.length, 3);
  assert.equal((await phone.post("/api/account/sessions/end-others")).status, 204);
  assert.equal((await second.get("/api/account")).status, 401);
  assert.equal((await laptop.get("/api/account")).status, 401);
  const left = (await phone.get("/api/account/sessions")).json.items;
  assert.deepEqual(left.map((i) => i.current), [true]);
  // Signing out the current session through the list clears its cookie.
  const self = await phone.delete(`/api/account/sessions/${left[0].id}`);
  assert.equal(self.status, 204);
  assert.equal((await phone.get("/api/account")).status, 401);
});

test("deleting an account makes its files' addresses answer 404 and removes the bytes at once", async () => {
  const { uploadFile, storedObjects } = await import("./files_support.mjs");
  const own = await startService();
  try {
    const ada = await signedInClient(own);
    const bob = await signedInClient(own);
    const mine = await uploadFile(ada, "a.txt", Buffer.from("ada's bytes"));
    const kept = await uploadFile(bob, "b.txt", Buffer.from("bob's bytes"));
    const urls = [(await ada.get(`/api/files/${mine.id}/url`)).json.url];
    const bobUrl = (await bob.get(`/api/files/${kept.id}/url`)).json.url;
    assert.equal((await fetch(urls[0])).status, 200);
    assert.equal(storedObjects(own).length, 2);
    assert.equal((await ada.delete("/api/account", { confirmEmail: ada.email })).status, 204);
    for (const url of urls) assert.equal((await fetch(url)).status, 404);
    for (let i = 0; i < 100 && storedObjects(own).length > 1; i++) await new Promise((r) => setTimeout(r, 50));
    assert.equal(storedObjects(own).length, 1, "the deleted account's bytes are gone");
    const other = await fetch(bobUrl);
    assert.equal(other.status, 200);
    assert.equal(await other.text(), "bob's bytes");
  } finally {
    await own.stop();
  }
});

test("behind a trusted proxy the sign-in limit keys on the forwarded client", async () => {
  const ask = (svc, headers) =>
    new Client(svc).post("/api/iam/magic-link", { email: uniqueEmail(), timezone: "UTC", weekStartDay: 1 }, { headers });
  const limit = ["--sign-in-limit-per-client", "2"];
  const proxied = await startService([...limit, "--trusted-proxy", "127.0.0.1/32", "--trusted-proxy", "10.0.0.0/8"]);
  const direct = await startService(limit);
  try {
    // Each forwarded client has its own bucket; the proxy's own hops are skipped.
    const cases = [
      [{ "x-forwarded-for": "203.0.113.1" }, "203.0.113.1"],
      [{ "x-forwarded-for": "198.51.100.7, 203.0.113.2, 10.1.2.3" }, "203.0.113.2"],
      [{ forwarded: 'for="[2001:db8::5]:4711";proto=https, for=10.0.0.9' }, "2001:db8::5"],
    ];
    for (const [headers] of cases) {
      assert.equal((await ask(proxied, headers)).status, 204);
      assert.equal((await ask(proxied, headers)).status, 204);
      assert.equal((await ask(proxied, headers)).status, 429, JSON.stringify(headers));
    }
    // A client that forges the header left of the real one gains nothing.
    assert.equal((await ask(proxied, { "x-forwarded-for": "192.0.2.99, 203.0.113.1" })).status, 429);
    const log = proxied.output();
    for (const [, client] of cases) assert.ok(log.includes(`"client":"${client}"`), client);
    // Without a trusted proxy the header is ignored: one bucket for the peer.
    assert.equal((await ask(direct, { "x-forwarded-for": "203.0.113.1" })).status, 204);
    assert.equal((await ask(direct, { "x-forwarded-for": "203.0.113.2" })).status, 204);
    assert.equal((await ask(direct, { "x-forwarded-for": "203.0.113.3" })).status, 429);
  } finally {
    await proxied.stop();
    await direct.stop();
  }
});

test("a relay that cannot take the message fails the request with 503", async () => {
  const { createServer } = await import("node:net");
  const closed = createServer();
  await new Promise((r) => closed.listen(0, "127.0.0.1", r));
  const port = closed.address().port;
  await new Promise((r) => closed.close(r));
  const own = await startService(["--smtp-url", `smtp://127.0.0.1:${port}`]);
  try {
    const r = await new Client(own).post("/api/iam/magic-link", { email: uniqueEmail(), timezone: "UTC", weekStartDay: 1 });
    assert.equal(r.status, 503);
    assert.equal(r.json.detail, "We could not send the e-mail. Try again in a moment.");
    assert.match(own.output(), new RegExp(`"msg":"e-mail not sent","traceId":"${r.json.traceId}"`));
    assert.equal((await new Client(own).get("/api/iam/me")).status, 200);
  } finally {
    await own.stop();
  }
});

test("a client slow to send its header is cut off after the header timeout", async () => {
  const own = await startService(["--header-timeout-seconds", "1"]);
  try {
    const slow = await new Promise((resolve) => {
      const socket = connect(own.port, "127.0.0.1");
      socket.on("error", () => {});
      socket.on("connect", () => socket.write(`GET /api/iam/me HTTP/1.1\r\nHost: 127.0.0.1:${own.port}\r\n`));
      const timer = setTimeout(() => { socket.destroy(); resolve("still open"); }, 8000);
      socket.on("close", () => { clearTimeout(timer); resolve("closed"); });
    });
    assert.equal(slow, "closed");
    const silent = await rawExchange(own.port, "", 8000);
    assert.ok(silent.closed, "a connection that sends nothing is closed too");
    assert.equal((await fetch(`${own.base}/api/iam/me`)).status, 200);
  } finally {
    await own.stop();
  }
});

test("an escaped U+0000 in a path is refused", async () => {
  const ada = await signedInClient(service);
  const r = await ada.get("/api/notes/a%00b");
  assert.ok(r.status === 400 || r.status === 404, String(r.status));
});

// A full disk is a small file system of its own, filled up. The test suites run as root (the
// set-up scripts install packages with apt-get), so a tmpfs can always be mounted; a failure
// here is a broken machine and fails the test rather than skipping it.
function mountSmallFileSystem(dir, size) {
  try {
    execFileSync("mount", ["-t", "tmpfs", "-o", `size=${size}`, "tmpfs", dir], { stdio: "pipe" });
  } catch (e) {
    throw new Error(`could not mount a ${size} tmpfs on ${dir} (the API tests run as root): ${e.message}`);
  }
}

test("on a full disk the sign-in link fails the request and leaves no partial message", async () => {
  const dataDir = mkdtempSync(join(tmpdir(), "qv-full-"));
  const outbox = join(dataDir, "outbox");
  mkdirSync(outbox);
  mountSmallFileSystem(outbox, "64k");
  const own = await startService([], { dataDir });
  try {
    const filler = join(outbox, "filler");
    try {
      execFileSync("dd", ["if=/dev/zero", `of=${filler}`, "bs=1k", "count=128"], { stdio: "pipe" });
    } catch {
      /* stops when the file system is full */
    }
    const r = await new Client(own).post("/api/iam/magic-link", { email: uniqueEmail(), timezone: "UTC", weekStartDay: 1 });
    assert.equal(r.status, 503);
    assert.equal(r.json.detail, "We could not send the e-mail. Try again in a moment.");
    assert.deepEqual(readdirSync(outbox), ["filler"], "nothing partial left behind");
    rmSync(filler);
    const email = uniqueEmail();
    assert.equal((await new Client(own).post("/api/iam/magic-link", { email, timezone: "UTC", weekStartDay: 1 })).status, 204);
    assert.ok((await linkFromOutbox(own, email)).link);
  } finally {
    await own.stop();
    execFileSync("umount", [outbox], { stdio: "pipe" });
    rmSync(dataDir, { recursive: true, force: true });
  }
});

test("an upload the disk has no room for says the storage is full", async () => {
  const { startUpload, putBytes } = await import("./files_support.mjs");
  const objects = mkdtempSync(join(tmpdir(), "qv-full-objects-"));
  mountSmallFileSystem(objects, "256k");
  const own = await startService(["--objects-dir", objects]);
  try {
    const ada = await signedInClient(own);
    const bytes = Buffer.alloc(1024 * 1024, 7);
    const started = await startUpload(ada, { name: "big.bin", size: bytes.length, contentType: "application/octet-stream" });
    const put = await putBytes(started.upload, bytes);
    assert.equal(put.status, 503);
    assert.equal((await put.json()).detail, "The service's storage is full. Try again later.");
    assert.deepEqual(readdirSync(join(objects, "incoming")), [], "the partial upload is removed");
  } finally {
    await own.stop();
    execFileSync("umount", [objects], { stdio: "pipe" });
    rmSync(objects, { recursive: true, force: true });
  }
});
