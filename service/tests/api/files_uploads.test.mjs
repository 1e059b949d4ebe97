// Uploads through the embedded object store: signed, expiring addresses on
// the service's own /objects/ path, checked byte for byte on disk.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import net from "node:net";
import { startService, signedInClient } from "./support.mjs";
import { uploadFile, startUpload, putBytes, storedObjects, incomingFiles, listAll, sleep } from "./files_support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

test("a file goes up in three steps and is read back from its address", async () => {
  const ada = await signedInClient(service);
  const bytes = Buffer.from("lecture notes\n".repeat(1000));
  const started = await startUpload(ada, { name: "notes.txt", size: bytes.length, contentType: "text/plain" });
  assert.deepEqual(started.upload.headers, [{ name: "Content-Type", value: "text/plain" }]);
  assert.equal(started.upload.method, "PUT");
  assert.ok(started.upload.url.startsWith(`${service.origin}/objects/`));
  assert.ok(!started.upload.url.includes("notes"), "the object key never comes from the name");
  // Not listed, not counted and not readable before it is complete.
  assert.deepEqual(await listAll(ada), []);
  assert.equal((await ada.get(`/api/files/${started.file.id}/url`)).status, 404);

  assert.equal((await putBytes(started.upload, bytes)).status, 200);
  const done = await ada.post(`/api/files/${started.file.id}/complete`);
  assert.equal(done.status, 200);
  assert.deepEqual(
    { ...done.json, updatedAt: undefined },
    { id: started.file.id, kind: "file", name: "notes.txt", parentId: null, contentType: "text/plain", size: bytes.length, links: [], updatedAt: undefined },
  );
  // Completing again answers the same file.
  assert.equal((await ada.post(`/api/files/${started.file.id}/complete`)).json.size, bytes.length);
  assert.deepEqual((await listAll(ada)).map((e) => e.id), [started.file.id]);
  const usage = (await ada.get("/api/files/usage")).json;
  assert.equal(usage.usedBytes, bytes.length);
  assert.equal(usage.trashedBytes, 0);
  assert.equal(usage.files, 1);
  assert.equal(usage.enabled, true);
  assert.ok(usage.maxFileBytes > 0);

  const view = (await ada.get(`/api/files/${started.file.id}/url`)).json;
  const shown = await fetch(view.url);
  assert.equal(shown.status, 200);
  assert.equal(shown.headers.get("content-type"), "text/plain");
  assert.match(shown.headers.get("content-disposition"), /^inline; filename="notes.txt"/);
  assert.equal(shown.headers.get("x-content-type-options"), "nosniff");
  assert.deepEqual(Buffer.from(await shown.arrayBuffer()), bytes);
  const saved = await fetch((await ada.get(`/api/files/${started.file.id}/url?download=true`)).json.url);
  assert.match(saved.headers.get("content-disposition"), /^attachment; filename="notes.txt"/);
  assert.equal((await saved.arrayBuffer()).byteLength, bytes.length);
  // A read address does not take an upload, and a changed one reads nothing.
  assert.equal((await fetch(view.url, { method: "PUT", body: "x" })).status, 403);
  assert.equal((await fetch(view.url.replace("disp=inline", "disp=attachment"))).status, 403);
});

test("the store refuses a PUT that differs from what was signed, and keeps nothing of it", async () => {
  const ada = await signedInClient(service);
  const bytes = Buffer.from("0123456789".repeat(10));
  const started = await startUpload(ada, { name: "a.bin", size: bytes.length, contentType: "application/pdf" });
  const u = started.upload;
  const before = storedObjects(service).length;
  const tamper = (from, to) => ({ ...u, url: u.url.replace(from, to) });
  const cases = [
    ["fewer bytes", u, bytes.subarray(0, 50)],
    ["more bytes", u, Buffer.concat([bytes, bytes])],
    ["another type", u, bytes, { "Content-Type": "text/html" }],
    ["no type", u, bytes, {}],
    ["a changed size", tamper("size=100", "size=50"), bytes.subarray(0, 50)],
    ["a changed type", tamper("type=application%2Fpdf", "type=text%2Fhtml"), bytes, { "Content-Type": "text/html" }],
    ["a changed expiry", tamper(/exp=(\d+)/, (_, e) => `exp=${Number(e) + 1000}`), bytes],
    ["a changed signature", tamper(/sig=(.)/, (_, c) => `sig=${c === "A" ? "B" : "A"}`), bytes],
    ["another key", tamper(/objects\/[0-9a-f-]+/, `objects/${crypto.randomUUID()}`), bytes],
  ];
  for (const [what, upload, body, headers] of cases) {
    const r = await putBytes(upload, body, { headers });
    assert.equal(r.status, 403, what);
  }
  assert.equal(storedObjects(service).length, before);
  assert.deepEqual(incomingFiles(service), []);
  const early = await ada.post(`/api/files/${started.file.id}/complete`);
  assert.equal(early.status, 409, "completion without the bytes is refused");
  assert.equal(early.json.code, "conflict");
  assert.deepEqual(await listAll(ada), []);

  assert.equal((await putBytes(u, bytes)).status, 200);
  assert.equal((await putBytes(u, bytes)).status, 409, "an address uploads once");
  assert.equal((await ada.post(`/api/files/${started.file.id}/complete`)).status, 200);
});

test("an upload cut off midway leaves nothing behind", async () => {
  const ada = await signedInClient(service);
  const size = 4 * 1024 * 1024;
  const started = await startUpload(ada, { name: "big.bin", size, contentType: "application/zip" });
  const url = new URL(started.upload.url);
  const before = storedObjects(service).length;
  await new Promise((resolve, reject) => {
    const socket = net.connect(service.port, "127.0.0.1", () => {
      socket.write(`PUT ${url.pathname}${url.search} HTTP/1.1\r\nHost: ${url.host}\r\nContent-Type: application/zip\r\nContent-Length: ${size}\r\n\r\n`);
      socket.write(Buffer.alloc(size / 2, 7), () => setTimeout(() => { socket.destroy(); resolve(); }, 100));
    });
    socket.on("error", reject);
  });
  for (let i = 0; i < 250 && incomingFiles(service).length > 0; i++) await sleep(20);
  assert.deepEqual(incomingFiles(service), []);
  assert.equal(storedObjects(service).length, before);
  assert.equal((await ada.post(`/api/files/${started.file.id}/complete`)).status, 409);
  // The same address still takes the whole upload afterwards.
  assert.equal((await putBytes(started.upload, Buffer.alloc(size, 7))).status, 200);
  assert.equal((await ada.post(`/api/files/${started.file.id}/complete`)).status, 200);
});

test("a client that expects 100-continue is told to go on, then stored", async () => {
  const ada = await signedInClient(service);
  const body = Buffer.alloc(100 * 1024, 3);
  const started = await startUpload(ada, { name: "wait.bin", size: body.length, contentType: "application/zip" });
  const url = new URL(started.upload.url);
  const answer = await new Promise((resolve, reject) => {
    let text = "";
    let sent = false;
    const socket = net.connect(service.port, "127.0.0.1", () => {
      socket.write(`PUT ${url.pathname}${url.search} HTTP/1.1\r\nHost: ${url.host}\r\nContent-Type: application/zip\r\nContent-Length: ${body.length}\r\nExpect: 100-continue\r\nConnection: close\r\n\r\n`);
    });
    socket.on("data", (chunk) => {
      text += chunk;
      if (!sent && text.startsWith("HTTP/1.1 100 Continue\r\n\r\n")) {
        sent = true;
        socket.write(body);
      }
    });
    socket.on("end", () => resolve(text));
    socket.on("error", reject);
  });
  assert.match(answer, /^HTTP\/1\.1 100 Continue\r\n\r\nHTTP\/1\.1 200 /);
  assert.equal((await ada.post(`/api/files/${started.file.id}/complete`)).status, 200);
});

test("a chunked upload is held to the signed size as well", async () => {
  const ada = await signedInClient(service);
  const chunked = (parts) => new ReadableStream({
    start(controller) {
      for (const p of parts) controller.enqueue(Buffer.from(p));
      controller.close();
    },
  });
  const put = (upload, parts) => fetch(upload.url, { method: "PUT", headers: { "content-type": "text/plain" }, body: chunked(parts), duplex: "half" });
  const exact = await startUpload(ada, { name: "c.txt", size: 6, contentType: "text/plain" });
  assert.equal((await put(exact.upload, ["abc", "def"])).status, 200);
  assert.equal((await ada.post(`/api/files/${exact.file.id}/complete`)).status, 200);
  const long = await startUpload(ada, { name: "l.txt", size: 6, contentType: "text/plain" });
  assert.equal((await put(long.upload, ["abc", "defg"])).status, 413);
  const short = await startUpload(ada, { name: "s.txt", size: 6, contentType: "text/plain" });
  assert.equal((await put(short.upload, ["abc"])).status, 403);
  for (const f of [long, short]) assert.equal((await ada.post(`/api/files/${f.file.id}/complete`)).status, 409);
  assert.deepEqual(incomingFiles(service), []);
});

test("reads answer ranges, so players can seek", async () => {
  const ada = await signedInClient(service);
  const bytes = Buffer.from(Array.from({ length: 1000 }, (_, i) => i % 251));
  const file = await uploadFile(ada, "lecture.mp4", bytes, { contentType: "video/mp4" });
  const url = (await ada.get(`/api/files/${file.id}/url`)).json.url;
  const part = await fetch(url, { headers: { range: "bytes=10-19" } });
  assert.equal(part.status, 206);
  assert.equal(part.headers.get("content-range"), "bytes 10-19/1000");
  assert.equal(part.headers.get("content-length"), "10");
  assert.deepEqual(Buffer.from(await part.arrayBuffer()), bytes.subarray(10, 20));
  const tail = await fetch(url, { headers: { range: "bytes=-5" } });
  assert.deepEqual(Buffer.from(await tail.arrayBuffer()), bytes.subarray(995));
  const outside = await fetch(url, { headers: { range: "bytes=1000-" } });
  assert.equal(outside.status, 416);
  assert.equal(outside.headers.get("content-range"), "bytes */1000");
  await outside.arrayBuffer();
  const head = await fetch(url, { method: "HEAD" });
  assert.equal(head.status, 200);
  assert.equal(head.headers.get("content-length"), "1000");
  assert.equal(head.headers.get("accept-ranges"), "bytes");
});

test("purging a file deletes its bytes from disk", async () => {
  const ada = await signedInClient(service);
  const file = await uploadFile(ada, "gone.txt", Buffer.from("bye"));
  const count = storedObjects(service).length;
  const view = (await ada.get(`/api/files/${file.id}/url`)).json.url;
  assert.equal((await ada.delete(`/api/files/${file.id}/purge`)).status, 404, "only trashed files are purged");
  assert.equal((await ada.delete(`/api/files/${file.id}`)).status, 204);
  assert.equal((await ada.get("/api/files/usage")).json.trashedBytes, 3);
  assert.equal((await ada.delete(`/api/files/${file.id}/purge`)).status, 204);
  assert.equal(storedObjects(service).length, count - 1);
  assert.equal((await fetch(view)).status, 404);
  assert.equal((await ada.get(`/api/files/${file.id}/url`)).status, 404);
  assert.equal((await ada.get("/api/files/usage")).json.usedBytes, 0);
});

test("a cancelled upload's record is purged with its pending bytes", async () => {
  const ada = await signedInClient(service);
  const started = await startUpload(ada, { name: "half.txt", size: 3, contentType: "" });
  assert.deepEqual(started.upload.headers, [{ name: "Content-Type", value: "application/octet-stream" }]);
  assert.equal((await putBytes(started.upload, Buffer.from("abc"))).status, 200);
  const count = storedObjects(service).length;
  assert.equal((await ada.delete(`/api/files/${started.file.id}/purge`)).status, 204);
  assert.equal(storedObjects(service).length, count - 1);
  assert.equal((await ada.post(`/api/files/${started.file.id}/complete`)).status, 404);
});

test("another account can neither list, read, move, rename, trash nor purge", async () => {
  const ada = await signedInClient(service);
  const eve = await signedInClient(service);
  const folder = (await ada.post("/api/files/folders", { name: "Private" })).json;
  const file = await uploadFile(ada, "secret.txt", Buffer.from("s3cret"), { folderId: folder.id });
  const pending = await startUpload(ada, { name: "p.txt", size: 1, contentType: "text/plain" });
  const attempts = [
    () => eve.get(`/api/files?folderId=${folder.id}`),
    () => eve.get(`/api/files/expanded?folderId=${folder.id}`),
    () => eve.get(`/api/files/${file.id}/url`),
    () => eve.get(`/api/files/${file.id}/url?download=true`),
    () => eve.post("/api/files/move", { items: [{ kind: "file", id: file.id }] }),
    () => eve.post("/api/files/move", { items: [{ kind: "folder", id: folder.id }] }),
    () => eve.patch(`/api/files/${file.id}`, { name: "mine.txt" }),
    () => eve.patch(`/api/files/folders/${folder.id}`, { name: "Mine" }),
    () => eve.post("/api/files/delete", { items: [{ kind: "file", id: file.id }] }),
    () => eve.delete(`/api/files/${file.id}`),
    () => eve.post(`/api/files/${pending.file.id}/complete`),
    () => eve.delete(`/api/files/${pending.file.id}/purge`),
    () => eve.post("/api/files/uploads", { name: "x", size: 1, folderId: folder.id }),
  ];
  for (const attempt of attempts) {
    const r = await attempt();
    assert.equal(r.status, 404, `${attempt}`);
    assert.equal(r.json.code, "not_found");
  }
  assert.deepEqual(await listAll(eve), []);
  assert.deepEqual(await listAll(eve, { q: "secret" }), []);
  // Trashed and purged by its owner only.
  await ada.delete(`/api/files/${file.id}`);
  assert.equal((await eve.delete(`/api/files/${file.id}/purge`)).status, 404);
  assert.equal((await eve.post(`/api/files/${file.id}/restore`)).status, 404);
  assert.equal((await eve.delete("/api/files/trash")).json.files, 0);
  assert.deepEqual((await ada.get("/api/files/trash")).json.items.map((f) => f.id), [file.id]);
  assert.equal((await ada.get("/api/files/usage")).json.trashedBytes, 6);
});

test("names that could break a header download under a safe one", async () => {
  const ada = await signedInClient(service);
  const names = [
    'report "final".pdf',
    "two\r\nSet-Cookie: stolen=1\r\nlines.txt",
    "back\\slash;semi=colon.txt",
    "plain (copy) 2.txt",
    "Übung für Ärzte – 课程.md",
  ];
  for (const name of names) {
    const file = await uploadFile(ada, name, Buffer.from("x"), { contentType: "text/plain" });
    assert.equal(file.name, name.trim());
    const r = await fetch((await ada.get(`/api/files/${file.id}/url?download=true`)).json.url);
    assert.equal(r.status, 200);
    assert.equal(r.headers.get("set-cookie"), null);
    const disposition = r.headers.get("content-disposition");
    assert.doesNotMatch(disposition, /[\r\n]/);
    const m = /^attachment; filename="([^"\\]*)"(?:; filename\*=UTF-8''([A-Za-z0-9%._~-]+))?$/.exec(disposition);
    assert.ok(m, disposition);
    assert.match(m[1], /^[\x20-\x7e]*$/);
    assert.equal(m[2] ? decodeURIComponent(m[2]) : m[1], name.trim());
  }
});

test("content a browser would run is always served as an attachment", async () => {
  const ada = await signedInClient(service);
  const cases = [
    ["page.html", "text/html", "<script>alert(1)</script>"],
    ["logo.svg", "image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg' onload='alert(1)'/>"],
    ["feed.xml", "application/xml", "<a/>"],
    ["app.js", "text/javascript", "alert(1)"],
    ["odd.bin", "", "?"],
  ];
  for (const [name, contentType, text] of cases) {
    const file = await uploadFile(ada, name, Buffer.from(text), { contentType });
    const r = await fetch((await ada.get(`/api/files/${file.id}/url`)).json.url);
    assert.equal(r.status, 200, name);
    assert.match(r.headers.get("content-disposition"), /^attachment;/, name);
    assert.equal(r.headers.get("x-content-type-options"), "nosniff");
    assert.match(r.headers.get("content-security-policy"), /sandbox/);
    assert.equal(r.headers.get("content-type"), contentType || "application/octet-stream");
    await r.arrayBuffer();
  }
  const png = await uploadFile(ada, "pic.png", Buffer.from([0x89, 0x50, 0x4e, 0x47]), { contentType: "image/png" });
  const shown = await fetch((await ada.get(`/api/files/${png.id}/url`)).json.url);
  assert.match(shown.headers.get("content-disposition"), /^inline;/);
  await shown.arrayBuffer();
});

test("upload requests are checked before anything is stored", async () => {
  const ada = await signedInClient(service);
  const cases = [
    [{ size: 1 }, "name"],
    [{ name: "   ", size: 1 }, "name"],
    [{ name: "x".repeat(256), size: 1 }, "name"],
    [{ name: "a.txt" }, "size"],
    [{ name: "a.txt", size: -1 }, "size"],
    [{ name: "a.txt", size: 1.5 }, "size"],
    [{ name: "a.txt", size: 1, contentType: "text/html\r\nx: y" }, "contentType"],
    [{ name: "a.txt", size: 1, folderId: "nope" }, "folderId"],
  ];
  for (const [body, field] of cases) {
    const r = await ada.post("/api/files/uploads", body);
    assert.equal(r.status, 422, JSON.stringify(body));
    assert.equal(r.json.errors[0].field, field);
  }
  const typed = await startUpload(ada, { name: "  R.PDF ", size: 1, contentType: "Application/PDF; charset=binary" });
  assert.equal(typed.file.name, "R.PDF");
  assert.equal(typed.file.contentType, "application/pdf");
  assert.equal((await ada.post("/api/files/uploads", { name: "a", size: 1, folderId: crypto.randomUUID() })).status, 404);
});

test("the store's addresses answer CORS for the web and desktop origins only", async () => {
  const ada = await signedInClient(service);
  const started = await startUpload(ada, { name: "c.txt", size: 1, contentType: "text/plain" });
  for (const origin of [service.origin, "quorvantis-app://localhost"]) {
    const r = await fetch(started.upload.url, { method: "OPTIONS", headers: { origin, "access-control-request-method": "PUT", "access-control-request-headers": "content-type" } });
    assert.equal(r.status, 204);
    assert.equal(r.headers.get("access-control-allow-origin"), origin);
    assert.match(r.headers.get("access-control-allow-methods"), /PUT/);
    assert.equal(r.headers.get("access-control-allow-headers"), "Content-Type");
  }
  const evil = await fetch(started.upload.url, { method: "OPTIONS", headers: { origin: "https://evil.example", "access-control-request-method": "PUT" } });
  assert.equal(evil.status, 403);
  assert.equal(evil.headers.get("access-control-allow-origin"), null);
  const put = await fetch(started.upload.url, { method: "PUT", headers: { "content-type": "text/plain", origin: "quorvantis-app://localhost" }, body: "x" });
  assert.equal(put.status, 200);
  assert.equal(put.headers.get("access-control-allow-origin"), "quorvantis-app://localhost");
});

test("deleting the account deletes its files' bytes", async () => {
  const ada = await signedInClient(service);
  const file = await uploadFile(ada, "mine.txt", Buffer.from("mine"));
  const key = new URL((await ada.get(`/api/files/${file.id}/url`)).json.url).pathname.split("/").pop();
  assert.ok(storedObjects(service).some((o) => o.name === key));
  assert.equal((await ada.delete("/api/account", { confirmEmail: ada.email })).status, 204);
  // The next clean-up (run when any upload starts) deletes them.
  const bob = await signedInClient(service);
  await startUpload(bob, { name: "b.txt", size: 1, contentType: "text/plain" });
  assert.ok(!storedObjects(service).some((o) => o.name === key));
});
