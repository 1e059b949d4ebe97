import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient } from "./support.mjs";
import { mustOk, newNote, patchNote } from "./notes_support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

const search = (client, q, extra = "") => client.get(`/api/search?q=${encodeURIComponent(q)}${extra}`);

test("hits are ranked by where they matched, with markers and matchedIn", async () => {
  const ada = await signedInClient(service);
  const body = await newNote(ada, { title: "Lab diary", body: "We played the harmonica after the experiment." });
  const alias = await newNote(ada, { title: "Mouth organ", aliases: ["Blues harmonica"], body: "Ten holes." });
  const words = await newNote(ada, { title: "Old harmonica songs" });
  const prefix = await newNote(ada, { title: "Harmonica lessons" });
  const equal = await newNote(ada, { title: "Harmonica" });
  await newNote(ada, { title: "Guitar", body: "Nothing here" });

  const hits = await mustOk(search(ada, "  harm "));
  assert.deepEqual(hits.map((h) => h.title), ["Harmonica", "Harmonica lessons", "Old harmonica songs", "Mouth organ", "Lab diary"]);
  assert.deepEqual(hits.map((h) => h.id), [equal.id, prefix.id, words.id, alias.id, body.id]);
  assert.deepEqual(hits.map((h) => h.matchedIn), ["title", "title", "title", "alias", "body"]);
  for (const h of hits) assert.equal(h.kind, "note");
  assert.equal(hits[3].snippet, "Blues \u0001harmonica\u0002");
  assert.match(hits[4].snippet, /played the \u0001harmonica\u0002 after/);

  // Within one rank the newest change comes first.
  const twin = await newNote(ada, { title: "More harmonica songs" });
  assert.deepEqual((await mustOk(search(ada, "harmonica songs"))).map((h) => h.id), [twin.id, words.id]);
  await patchNote(ada, words, { body: "touched" });
  assert.deepEqual((await mustOk(search(ada, "harmonica songs"))).map((h) => h.id), [words.id, twin.id]);
});

test("accents fold, the query is text, and q and limit are checked", async () => {
  const ada = await signedInClient(service);
  const cafe = await newNote(ada, { title: "Café crème", body: "" });
  if (process.env.QV_TEST_STORAGE !== "postgres") {
    // SQLite's notes index folds accents; PostgreSQL's notes index keeps them.
    assert.deepEqual((await mustOk(search(ada, "cafe"))).map((h) => h.id), [cafe.id]);
  }
  assert.deepEqual((await mustOk(search(ada, "CAFÉ"))).map((h) => h.id), [cafe.id]);
  for (const q of ["'; DROP TABLE notes; --", "\" OR 1=1", "NEAR(a b)", "a & b | !c", "*", ":*", "\u0001\u0002"]) {
    assert.equal((await search(ada, q)).status, 200, q);
  }
  assert.deepEqual(await mustOk(search(ada, "   ")), []);
  assert.deepEqual(await mustOk(search(ada, "")), []);
  const long = await search(ada, "a".repeat(201));
  assert.equal(long.status, 422);
  assert.equal(long.json.errors[0].field, "q");
  assert.equal((await search(ada, `${"a".repeat(199)} `)).status, 200, "the limit counts the trimmed text");
  assert.equal((await search(ada, "é".repeat(200))).status, 200, "code points, not bytes");
  for (const limit of ["0", "51", "abc", "-1", "2.5"]) {
    const r = await search(ada, "cafe", `&limit=${limit}`);
    assert.equal(r.status, 422, limit);
    assert.equal(r.json.errors[0].field, "limit");
  }
});

test("limit cuts the list; default 20", async () => {
  const ada = await signedInClient(service);
  for (let i = 0; i < 23; i++) await newNote(ada, { title: `Zebra ${String(i).padStart(2, "0")}` });
  assert.equal((await mustOk(search(ada, "zebra"))).length, 20);
  assert.equal((await mustOk(search(ada, "zebra", "&limit=3"))).length, 3);
  assert.equal((await mustOk(search(ada, "zebra", "&limit=50"))).length, 23);
});

test("never another account's notes, never trashed ones", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const note = await newNote(ada, { title: "Secret plan", body: "xylophone" });
  assert.deepEqual(await mustOk(search(bob, "xylophone")), []);
  assert.equal((await mustOk(search(ada, "xylophone"))).length, 1);
  const trashed = await ada.delete(`/api/notes/${note.id}`);
  assert.ok(trashed.status < 300, trashed.text);
  assert.deepEqual(await mustOk(search(ada, "xylophone")), []);
  assert.ok((await ada.post(`/api/notes/${note.id}/restore`, {})).status < 300);
  assert.equal((await mustOk(search(ada, "xylophone"))).length, 1);
});

test("marker bytes in stored text never reach a hit as markers", async () => {
  const ada = await signedInClient(service);
  await newNote(ada, {
    title: "Fake \u0001highlight\u0002 title",
    body: "A \u0001forged\u0002 mark beside the word quokka.",
  });
  const [hit] = await mustOk(search(ada, "quokka"));
  assert.equal(hit.title, "Fake highlight title");
  assert.equal(hit.snippet, "A forged mark beside the word \u0001quokka\u0002.");
  const [byTitle] = await mustOk(search(ada, "highlight"));
  assert.equal(byTitle.matchedIn, "title");
  assert.ok(!/[\u0001\u0002]/.test(byTitle.title));
  assert.equal((byTitle.snippet.match(/\u0001/g) ?? []).length, (byTitle.snippet.match(/\u0002/g) ?? []).length);
});

test("cards are hits of their own kind: found by front and back, folded, renamed, deleted", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const note = await newNote(ada, { title: "Harmonica notes" });
  const made = await mustOk(ada.post("/api/cards", { type: "true_false", front: "Is the Harmonica a reed instrument?", back: "Yes: free reeds.", boolAnswer: true }));
  const other = await mustOk(ada.post("/api/cards", { type: "true_false", front: "Crème brûlée", back: "A dessert with harmonica jokes", boolAnswer: true }));
  await mustOk(bob.post("/api/cards", { type: "true_false", front: "Harmonica for Bob", boolAnswer: true }));

  const hits = await mustOk(search(ada, "harm"));
  assert.deepEqual(hits.map((h) => `${h.kind}:${h.id}`), [`note:${note.id}`, `card:${made.id}`, `card:${other.id}`]);
  assert.deepEqual(hits[1], { kind: "card", id: made.id, title: "Is the Harmonica a reed instrument?", subtitle: "Yes: free reeds." });
  assert.deepEqual((await mustOk(search(ada, "creme brulee"))).map((h) => h.id), [other.id]);

  const r = await ada.request("PUT", `/api/cards/${made.id}`, { body: { type: "true_false", front: "Ukulele strings", back: "", boolAnswer: true } });
  assert.equal(r.status, 200, r.text);
  assert.deepEqual((await mustOk(search(ada, "ukulele"))).map((h) => [h.id, h.subtitle]), [[made.id, undefined]]);
  assert.equal((await mustOk(search(ada, "reed"))).length, 0);
  assert.ok((await ada.delete(`/api/cards/${made.id}`)).status < 300);
  assert.deepEqual(await mustOk(search(ada, "ukulele")), []);
  assert.deepEqual((await mustOk(search(bob, "harm"))).map((h) => h.title), ["Harmonica for Bob"]);
});
