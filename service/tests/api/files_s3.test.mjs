// The S3-compatible object store, against a real S3-compatible server (the
// npm package @20minutes/s3rver, installed from service/tests/s3's lock file) on
// loopback: presigned PUT and GET addresses, and the service's own signed
// HEAD and DELETE requests.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { startService, signedInClient } from "./support.mjs";
import { uploadFile, startUpload, putBytes } from "./files_support.mjs";

const s3dir = join(dirname(fileURLToPath(import.meta.url)), "..", "s3");
let s3;
let s3Base;
let service;
let scratch;

before(async () => {
  if (!existsSync(join(s3dir, "node_modules", "@20minutes", "s3rver"))) {
    execFileSync("npm", ["ci", "--no-audit", "--no-fund", "--silent"], { cwd: s3dir, stdio: "inherit" });
  }
  const S3rver = createRequire(join(s3dir, "package.json"))("@20minutes/s3rver");
  scratch = mkdtempSync(join(tmpdir(), "qv-s3-"));
  s3 = new S3rver({ address: "127.0.0.1", port: 0, silent: true, directory: join(scratch, "buckets"), configureBuckets: [{ name: "qv-files" }] });
  const { port } = await s3.run();
  s3Base = `http://127.0.0.1:${port}`;
  writeFileSync(join(scratch, "s3-secret"), "S3RVER\n");
  service = await startService([
    "--object-store", "s3",
    "--s3-endpoint", s3Base,
    "--s3-bucket", "qv-files",
    "--s3-access-key-id", "S3RVER",
    "--s3-secret-key-file", join(scratch, "s3-secret"),
  ]);
});
after(async () => {
  await service?.stop();
  await s3?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

test("presigned addresses upload to and read from the S3 store", async () => {
  const ada = await signedInClient(service);
  const bytes = Buffer.from("%PDF-1.4 slides".repeat(500));
  // The test server canonicalises query values with encodeURIComponent,
  // which leaves !'()* unencoded where S3 encodes them: names that need
  // filename* (with its ' and *) are signed correctly for S3 but not for it.
  const started = await startUpload(ada, { name: "slides week 1.pdf", size: bytes.length, contentType: "application/pdf" });
  assert.ok(started.upload.url.startsWith(`${s3Base}/qv-files/`));
  assert.match(started.upload.url, /X-Amz-Signature=[0-9a-f]{64}/);
  assert.deepEqual(started.upload.headers, [{ name: "Content-Type", value: "application/pdf" }]);
  assert.equal((await ada.post(`/api/files/${started.file.id}/complete`)).status, 409, "nothing arrived yet");

  const put = await putBytes(started.upload, bytes);
  assert.equal(put.status, 200, await put.text());
  const done = await ada.post(`/api/files/${started.file.id}/complete`);
  assert.equal(done.status, 200);
  assert.equal(done.json.size, bytes.length);

  const shown = await fetch((await ada.get(`/api/files/${started.file.id}/url`)).json.url);
  assert.equal(shown.status, 200);
  assert.equal(shown.headers.get("content-type"), "application/pdf");
  assert.match(shown.headers.get("content-disposition"), /^inline; filename="slides week 1.pdf"$/);
  assert.deepEqual(Buffer.from(await shown.arrayBuffer()), bytes);
  const saved = await fetch((await ada.get(`/api/files/${started.file.id}/url?download=1`)).json.url);
  assert.match(saved.headers.get("content-disposition"), /^attachment;/);
  await saved.arrayBuffer();
});

test("the S3 store refuses tampered signatures and other sizes or types", async () => {
  const ada = await signedInClient(service);
  const bytes = Buffer.from("0123456789");
  const started = await startUpload(ada, { name: "a.txt", size: bytes.length, contentType: "text/plain" });
  const u = started.upload;
  const flip = (url) => url.replace(/X-Amz-Signature=(.)/, (_, c) => `X-Amz-Signature=${c === "0" ? "1" : "0"}`);
  const cases = [
    ["a tampered signature", { ...u, url: flip(u.url) }, bytes],
    ["a longer expiry", { ...u, url: u.url.replace(/X-Amz-Expires=\d+/, "X-Amz-Expires=604000") }, bytes],
    ["another size", u, Buffer.from("0123")],
    ["another type", u, bytes, { "Content-Type": "text/html" }],
  ];
  for (const [what, upload, body, headers] of cases) {
    const r = await putBytes(upload, body, { headers });
    assert.equal(r.status, 403, what);
    await r.text();
  }
  assert.equal((await ada.post(`/api/files/${started.file.id}/complete`)).status, 409);

  const file = await uploadFile(ada, "b.txt", bytes);
  const read = (await ada.get(`/api/files/${file.id}/url`)).json.url;
  const forged = await fetch(flip(read));
  assert.equal(forged.status, 403);
  await forged.text();
  const html = read.replace(/response-content-type=[^&]+/, "response-content-type=text%2Fhtml");
  assert.equal((await fetch(html)).status, 403, "the served type is signed too");
});

test("purging deletes the object from the S3 store", async () => {
  const ada = await signedInClient(service);
  const file = await uploadFile(ada, "gone.txt", Buffer.from("bye"));
  const read = (await ada.get(`/api/files/${file.id}/url`)).json.url;
  assert.equal((await fetch(read)).status, 200);
  await ada.delete(`/api/files/${file.id}`);
  assert.equal((await ada.delete(`/api/files/${file.id}/purge`)).status, 204);
  const after = await fetch(read);
  assert.equal(after.status, 404);
  await after.text();
});
