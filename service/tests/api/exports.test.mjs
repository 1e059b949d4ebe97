// Account exports: one ZIP of everything, written in the background.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createHash, randomBytes } from "node:crypto";
import { startService, signedInClient } from "./support.mjs";
import { uploadFile, createFolder } from "./files_support.mjs";

async function waitFor(client, id, { status = "ready", tries = 400 } = {}) {
  let last;
  for (let i = 0; i < tries; i++) {
    const r = await client.get("/api/account/exports");
    assert.equal(r.status, 200);
    last = r.json.items.find((e) => e.id === id);
    if (last && last.status !== "pending") break;
    await new Promise((res) => setTimeout(res, 50));
  }
  const log = client.service.output().split("\n").filter((l) => l.includes("export failed"));
  assert.equal(last?.status, status, JSON.stringify(last) + log.join("\n"));
  return last;
}

// The archive's entries read back by Python's zipfile: name -> base64 bytes.
function readZip(bytes) {
  const dir = mkdtempSync(join(tmpdir(), "qv-export-"));
  try {
    const file = join(dir, "export.zip");
    writeFileSync(file, bytes);
    const script = `
import zipfile, json, base64, sys
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
out = {i.filename: {"b": base64.b64encode(z.read(i)).decode(), "utf8": bool(i.flag_bits & 0x800), "method": i.compress_type} for i in z.infolist()}
print(json.dumps(out))`;
    const text = execFileSync("python3", ["-c", script, file], { maxBuffer: 1 << 28 }).toString();
    const entries = JSON.parse(text);
    return Object.fromEntries(
      Object.entries(entries).map(([k, v]) => [k, { ...v, bytes: Buffer.from(v.b, "base64") }]),
    );
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test("an export holds notes and files byte for byte, a manifest, and no secrets", async () => {
  const service = await startService();
  try {
    const ada = await signedInClient(service);
    const bob = await signedInClient(service);
    const folder = await ada.post("/api/note-folders", { name: "Week: 1" });
    const note = await ada.post("/api/notes", {
      title: "Prüfung / CON",
      body: "# Heading\n\nBody ✓ 🙂",
      ...(folder.json?.id ? { folderId: folder.json.id } : {}),
    });
    assert.ok([200, 201].includes(note.status), note.text);
    await ada.post("/api/notes", { title: "Prüfung / CON", body: "second" });
    const drive = await createFolder(ada, "Fotos");
    const photo = randomBytes(200_000);
    await uploadFile(ada, "bild.jpg", photo, { folderId: drive.id, contentType: "image/jpeg" });
    const text = Buffer.from("hello ".repeat(10_000));
    await uploadFile(ada, "notes.txt", text);

    await ada.post("/api/feedback", { category: "general", message: "Lovely" });
    const first = await ada.post("/api/account/exports");
    assert.equal(first.status, 201);
    assert.equal(first.json.status, "pending");
    // While one is pending, asking again answers that one.
    const again = await ada.post("/api/account/exports");
    assert.ok([200, 201].includes(again.status));
    if (again.json.status === "pending") assert.equal(again.json.id, first.json.id);

    const ready = await waitFor(ada, first.json.id);
    assert.equal(ready.fileCount, 2);
    assert.equal(ready.progress, 1);
    assert.ok(ready.expiresAt > new Date(Date.now() + 6 * 86400e3).toISOString());

    // Someone else's export is not found, whatever its state.
    assert.equal((await bob.get(`/api/account/exports/${first.json.id}/download`)).status, 404);
    assert.equal((await bob.get(`/api/account/exports/nonsense/download`)).status, 404);

    const dl = await ada.get(`/api/account/exports/${first.json.id}/download`);
    assert.equal(dl.status, 200, dl.text);
    const res = await fetch(dl.json.url);
    assert.equal(res.status, 200);
    assert.match(res.headers.get("content-disposition"), /attachment.*quorvantis-export-\d{4}-\d{2}-\d{2}\.zip/);
    const zip = readZip(Buffer.from(await res.arrayBuffer()));
    const names = Object.keys(zip);

    const photoEntry = names.find((n) => n.startsWith("files/Fotos/bild"));
    assert.ok(photoEntry, names.join("\n"));
    assert.ok(zip[photoEntry].bytes.equals(photo));
    assert.equal(zip[photoEntry].method, 0, "already compressed bytes are stored");
    assert.ok(zip["files/notes.txt"].bytes.equals(text));
    assert.equal(zip["files/notes.txt"].method, 8);
    // Unsafe characters and device names are neutralised; repeats are numbered.
    const mds = names.filter((n) => n.endsWith(".md")).sort();
    assert.equal(mds.length, 2, names.join("\n"));
    for (const n of mds) {
      assert.ok(!n.startsWith("/") && !n.split("/").includes(".."));
      assert.match(n, /Prüfung _ CON( \(2\))?\.md$/);
    }
    assert.ok(mds.some((n) => zip[n].bytes.toString() === "# Heading\n\nBody ✓ 🙂"));
    assert.ok(Object.values(zip).every((e) => e.utf8), "every name is flagged UTF-8");

    // Every area on board writes its tables, even when empty.
    for (const table of ["cards", "metrics", "goals", "schedules", "workouts", "diagrams", "chats", "chat_messages"]) {
      assert.ok(zip[`data/${table}.jsonl`], `data/${table}.jsonl`);
    }
    const manifest = JSON.parse(zip["manifest.json"].bytes);
    assert.equal(manifest.format, 1);
    for (const e of manifest.entries) {
      assert.ok(zip[e.path], e.path);
      assert.equal(zip[e.path].bytes.length, e.size);
      assert.equal(createHash("sha256").update(zip[e.path].bytes).digest("hex"), e.sha256);
    }
    assert.equal(manifest.counts.notes, 2);
    assert.equal(manifest.counts.driveFiles, 2);
    const notes = zip["data/notes.jsonl"].bytes.toString().trim().split("\n").map((l) => JSON.parse(l));
    assert.equal(notes.length, 2);
    assert.ok(notes.every((n) => mds.includes(n.path)));
    const feedback = JSON.parse(zip["feedback.jsonl"].bytes.toString().trim());
    assert.equal(feedback.message, "Lovely");
    const account = JSON.parse(zip["account.json"].bytes);
    assert.equal(account.email, ada.account.email);

    // No sessions, tokens, keys or other accounts.
    const everything = Buffer.concat(Object.values(zip).map((e) => e.bytes)).toString("latin1");
    for (const secret of [...ada.cookies.values(), "token_hash", "object_key", bob.account.email]) {
      assert.ok(!everything.includes(secret), `the archive holds ${secret}`);
    }
    assert.ok(!names.some((n) => /session|magic|desktop_code/.test(n)));

    // A newer export replaces the older archive.
    const second = await ada.post("/api/account/exports");
    await waitFor(ada, second.json.id);
    const list = await ada.get("/api/account/exports");
    assert.equal(list.json.items[0].id, second.json.id);
    assert.ok(!list.json.items.some((e) => e.id === first.json.id));
    assert.equal((await ada.get(`/api/account/exports/${first.json.id}/download`)).status, 404);
  } finally {
    await service.stop();
  }
});

test("only one pending export an account, even when asked at once", async () => {
  const service = await startService(["--export-workers", "1"]);
  try {
    const ada = await signedInClient(service);
    const answers = await Promise.all(Array.from({ length: 8 }, () => ada.post("/api/account/exports")));
    for (const a of answers) assert.ok([200, 201].includes(a.status), a.text);
    const list = await ada.get("/api/account/exports");
    const pendingOrDone = list.json.items.length;
    // At most a few can exist (once one finishes, a new one may start), never two pending.
    const pending = list.json.items.filter((e) => e.status === "pending");
    assert.ok(pending.length <= 1);
    assert.ok(pendingOrDone >= 1);
    // Not ready yet (or ready): conflict or a URL, never a second archive.
    for (const e of pending) {
      const r = await ada.get(`/api/account/exports/${e.id}/download`);
      assert.ok([409, 200].includes(r.status));
    }
  } finally {
    await service.stop();
  }
});

test("a job cut off by a restart is taken up again", async () => {
  const first = await startService(["--export-lease-seconds", "2"]);
  const dataDir = first.dataDir;
  const database = first.args[first.args.indexOf("--database") + 1];
  let second;
  try {
    const ada = await signedInClient(first);
    for (let i = 0; i < 6; i++) await uploadFile(ada, `big-${i}.bin`, randomBytes(4_000_000));
    const asked = await ada.post("/api/account/exports");
    assert.equal(asked.status, 201);
    for (let i = 0; i < 200 && !first.output().includes('"export started"'); i++) {
      await new Promise((r) => setTimeout(r, 10));
    }
    first.child.kill("SIGKILL");
    await new Promise((r) => (first.child.exitCode !== null || first.child.signalCode ? r() : first.child.on("exit", r)));
    second = await startService(["--export-lease-seconds", "2"], { dataDir, database });
    const client = ada;
    client.service = second;
    const ready = await waitFor(client, asked.json.id, { tries: 600 });
    assert.equal(ready.fileCount, 6);
    const dl = await client.get(`/api/account/exports/${asked.json.id}/download`);
    const zip = readZip(Buffer.from(await (await fetch(dl.json.url)).arrayBuffer()));
    assert.equal(Object.keys(zip).filter((n) => n.startsWith("files/")).length, 6);
  } finally {
    if (second) await second.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
});
