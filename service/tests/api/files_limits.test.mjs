// The settings that bound uploads: the quota per account, the size of one
// file, the life of an upload address, and switching uploads off.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient } from "./support.mjs";
import { uploadFile, startUpload, putBytes, storedObjects, sleep } from "./files_support.mjs";

let limited;
let brief;
let off;
before(async () => {
  [limited, brief, off] = await Promise.all([
    startService(["--storage-quota-bytes", "1000", "--max-file-bytes", "800"]),
    startService(["--upload-window-seconds", "1"]),
    startService(["--uploads-disabled"]),
  ]);
});
after(async () => {
  await Promise.all([limited?.stop(), brief?.stop(), off?.stop()]);
});

test("an upload over the quota or the file limit is refused when it starts", async () => {
  const ada = await signedInClient(limited);
  const usage = (await ada.get("/api/files/usage")).json;
  assert.equal(usage.quotaBytes, 1000);
  assert.equal(usage.maxFileBytes, 800);
  const big = await ada.post("/api/files/uploads", { name: "big.bin", size: 801 });
  assert.equal(big.status, 422);
  assert.equal(big.json.errors[0].field, "size");
  assert.match(big.json.detail, /at most 800 bytes/);

  await uploadFile(ada, "first.bin", Buffer.alloc(600));
  // Started but unfinished uploads hold their room too.
  await startUpload(ada, { name: "pending.bin", size: 300 });
  const over = await ada.post("/api/files/uploads", { name: "over.bin", size: 101 });
  assert.equal(over.status, 422);
  assert.equal(over.json.errors[0].field, "size");
  assert.match(over.json.detail, /not enough storage/);
  assert.equal((await ada.post("/api/files/uploads", { name: "fits.bin", size: 100 })).status, 201);
  // Another account has its own quota.
  const bob = await signedInClient(limited);
  assert.equal((await bob.post("/api/files/uploads", { name: "b.bin", size: 800 })).status, 201);
});

test("an expired upload address is refused, and an upload never completed is removed", async () => {
  const ada = await signedInClient(brief);
  const late = await startUpload(ada, { name: "late.txt", size: 2, contentType: "text/plain" });
  const abandoned = await startUpload(ada, { name: "abandoned.txt", size: 2, contentType: "text/plain" });
  assert.equal((await putBytes(abandoned.upload, Buffer.from("ab"))).status, 200);
  const count = storedObjects(brief).length;
  await sleep(2100);
  const refused = await putBytes(late.upload, Buffer.from("ab"));
  assert.equal(refused.status, 403);
  assert.match((await refused.json()).detail, /expired/);
  // After twice the window, the next upload start removes the record and its bytes.
  await startUpload(ada, { name: "next.txt", size: 1, contentType: "text/plain" });
  assert.equal(storedObjects(brief).length, count - 1);
  assert.equal((await ada.post(`/api/files/${abandoned.file.id}/complete`)).status, 404);
  assert.equal((await ada.post(`/api/files/${late.file.id}/complete`)).status, 404);
});

test("with uploads switched off, starting one is refused and usage says so", async () => {
  const ada = await signedInClient(off);
  const usage = (await ada.get("/api/files/usage")).json;
  assert.equal(usage.enabled, false);
  const r = await ada.post("/api/files/uploads", { name: "a.txt", size: 1 });
  assert.equal(r.status, 503);
  assert.equal(r.json.code, "unavailable");
  assert.equal(r.json.detail, "Uploads are unavailable right now. Try again later.");
  // Folders still work.
  assert.equal((await ada.post("/api/files/folders", { name: "Kept" })).status, 201);
});
