// Several service processes on one database behave as one service: a
// session made on one works on all, saves conflict across them, and the
// sign-in limits count every process's requests together.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Client, startService, signedInClient, storage, uniqueEmail } from "./support.mjs";
import { mustOk, newNote } from "./notes_support.mjs";

const skip = storage !== "postgres" && "two processes share one PostgreSQL database";

// Two processes on one database with one secret key; `args` apply to both.
async function startPair(args = []) {
  const keyDir = mkdtempSync(join(tmpdir(), "qv-key-"));
  const keyFile = join(keyDir, "secret.key");
  const first = await startService([...args, "--secret-key-file", keyFile]);
  const database = first.args[first.args.indexOf("--database") + 1];
  const second = await startService([...args, "--secret-key-file", keyFile, "--database", database]);
  return {
    both: [first, second],
    async stop() {
      await second.stop();
      await first.stop();
      rmSync(keyDir, { recursive: true, force: true });
    },
  };
}

// The same browser (one cookie jar) talking to another process.
function sameBrowserOn(client, service) {
  const other = new Client(service);
  other.cookies = client.cookies;
  return other;
}

let pair;
before(async () => {
  if (!skip) pair = await startPair();
});
after(async () => {
  await pair?.stop();
});

test("a session made on one process works on the other, and signing out ends it on both", { skip }, async () => {
  const [one, two] = pair.both;
  const ada = await signedInClient(one);
  const there = sameBrowserOn(ada, two);
  const me = await mustOk(there.get("/api/iam/me"));
  assert.equal(me.id, ada.account.id);

  // The cookie as it was before signing out, still presented afterwards.
  const kept = new Map(ada.cookies);
  await mustOk(there.post("/api/iam/sign-out"), 204);
  for (const service of pair.both) {
    const replay = new Client(service);
    replay.cookies = new Map(kept);
    assert.equal((await replay.get("/api/iam/me")).json, null);
    assert.equal((await replay.get("/api/account")).status, 401);
  }
});

test("a stale save conflicts on either process", { skip }, async () => {
  const [one, two] = pair.both;
  const ada = await signedInClient(one);
  const note = await newNote(ada, { title: "Shared", body: "base\n" });
  const saved = await mustOk(sameBrowserOn(ada, two).patch(`/api/notes/${note.id}`, { version: 1, body: "two\n" }));
  assert.equal(saved.version, 2);
  for (const service of pair.both) {
    const stale = await sameBrowserOn(ada, service).patch(`/api/notes/${note.id}`, { version: 1, body: "lost\n" });
    assert.equal(stale.status, 409);
    assert.equal(stale.json.code, "version_conflict");
    assert.equal(stale.json.currentVersion, 2);
  }
  assert.equal((await mustOk(ada.get(`/api/notes/${note.id}`))).body, "two\n");
});

test("of 16 parallel saves on one version spread over both processes exactly one wins", { skip }, async () => {
  const [one] = pair.both;
  const ada = await signedInClient(one);
  const note = await newNote(ada, { title: "Raced", body: "base\n" });
  const saves = await Promise.all(
    Array.from({ length: 16 }, (_, i) =>
      sameBrowserOn(ada, pair.both[i % 2]).patch(`/api/notes/${note.id}`, { version: 1, body: `edit ${i}\n` }),
    ),
  );
  const statuses = saves.map((r) => r.status);
  assert.equal(statuses.filter((s) => s === 200).length, 1, statuses.join(","));
  assert.equal(statuses.filter((s) => s === 409).length, 15, statuses.join(","));
  const winner = saves.find((r) => r.status === 200).json;
  assert.equal(winner.version, 2);
  const stored = await mustOk(sameBrowserOn(ada, pair.both[1]).get(`/api/notes/${note.id}`));
  assert.equal(stored.body, winner.body);
  assert.equal(stored.version, 2);
});

test("the sign-in limits per address and per client hold across both processes", { skip }, async () => {
  const limited = await startPair(["--sign-in-limit-per-address", "4", "--sign-in-limit-per-client", "20"]);
  try {
    const [one, two] = limited.both;
    const ask = (service, email) => new Client(service).post("/api/iam/magic-link", { email });

    // Eight at once for one address, four on each process: four get through.
    const email = uniqueEmail();
    const burst = await Promise.all(Array.from({ length: 8 }, (_, i) => ask(limited.both[i % 2], email)));
    const statuses = burst.map((r) => r.status).sort();
    assert.deepEqual(statuses, [204, 204, 204, 204, 429, 429, 429, 429]);
    for (const r of burst.filter((x) => x.status === 429)) assert.equal(r.json.code, "rate_limited");
    assert.equal((await ask(one, email)).status, 429);
    assert.equal((await ask(two, email)).status, 429);

    // Every request that passed the client's check counted for the client (ten so
    // far, the address's refusals included); ten more get through, then none on either.
    for (let i = 0; i < 10; i++) assert.equal((await ask(limited.both[i % 2], uniqueEmail())).status, 204, `link ${i}`);
    for (const service of limited.both) {
      const refused = await ask(service, uniqueEmail());
      assert.equal(refused.status, 429);
      assert.equal(refused.json.code, "rate_limited");
    }
  } finally {
    await limited.stop();
  }
});
