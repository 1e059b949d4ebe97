import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient } from "./support.mjs";
import { mustOk, walk } from "./notes_support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

const newDiagram = (client, name = "Untitled diagram") => mustOk(client.post("/api/diagrams", { name }));
const sceneWith = (elements) => JSON.stringify({ type: "excalidraw", version: 2, source: "quorvantis", elements, appState: {}, files: {} });
const save = (client, d, scene) => client.patch(`/api/diagrams/${d.id}`, { scene, version: d.version });

test("a diagram is created, read, renamed and saved on the version it is based on", async () => {
  const ada = await signedInClient(service);
  const d = await newDiagram(ada, "  Plan  ");
  assert.equal(d.name, "Plan");
  assert.equal(d.version, 1);
  assert.equal(d.deletedAt, undefined);
  const scene = JSON.parse(d.scene);
  assert.deepEqual([scene.type, scene.version, scene.source, scene.elements], ["excalidraw", 2, "quorvantis", []]);

  const renamed = await mustOk(ada.patch(`/api/diagrams/${d.id}`, { name: "Flow" }));
  assert.equal(renamed.name, "Flow");
  assert.equal(renamed.version, 1);

  // Stored byte for byte, spacing and key order included.
  const text = '{ "elements": [ {"id":"a","type":"rectangle"} ],  "type":"excalidraw", "é":"\u{1F600}" }';
  const saved = await mustOk(save(ada, d, text));
  assert.equal(saved.version, 2);
  assert.equal(saved.scene, text);
  assert.equal((await mustOk(ada.get(`/api/diagrams/${d.id}`))).scene, text);

  const stale = await save(ada, d, sceneWith([]));
  assert.equal(stale.status, 409);
  assert.equal(stale.json.code, "version_conflict");
  assert.equal(stale.json.currentVersion, 2);

  const noVersion = await ada.patch(`/api/diagrams/${d.id}`, { scene: sceneWith([]) });
  assert.equal(noVersion.status, 422);
  assert.deepEqual(noVersion.json.errors.map((e) => e.field), ["version"]);
});

test("of eight saves based on one version exactly one wins", async () => {
  const ada = await signedInClient(service);
  const d = await newDiagram(ada);
  const answers = await Promise.all(Array.from({ length: 8 }, (_, i) => save(ada, d, sceneWith([{ id: `e${i}` }]))));
  const won = answers.filter((r) => r.status === 200);
  assert.equal(won.length, 1, answers.map((r) => r.status).join(","));
  assert.ok(answers.every((r) => r.status === 200 || (r.status === 409 && r.json.currentVersion === 2)));
  const got = await mustOk(ada.get(`/api/diagrams/${d.id}`));
  assert.equal(got.version, 2);
  assert.equal(got.scene, won[0].json.scene);
});

test("names and scenes are checked", async () => {
  const ada = await signedInClient(service);
  for (const [body, field] of [[{ name: "   " }, "name"], [{ name: "x".repeat(101) }, "name"], [{}, "name"], [{ name: 5 }, "name"]]) {
    const r = await ada.post("/api/diagrams", body);
    assert.equal(r.status, 422, JSON.stringify(body));
    assert.deepEqual(r.json.errors.map((e) => e.field), [field]);
  }
  assert.equal((await newDiagram(ada, "\u{1F600}".repeat(100))).name.length, 200);
  const d = await newDiagram(ada);
  for (const scene of ["not json", "[1,2]", '{"elements":{}}', '{"type":"excalidraw"}', 7]) {
    const r = await ada.patch(`/api/diagrams/${d.id}`, { scene, version: 1 });
    assert.equal(r.status, 422, String(scene));
    assert.deepEqual(r.json.errors.map((e) => e.field), ["scene"]);
  }
  assert.equal((await mustOk(ada.get(`/api/diagrams/${d.id}`))).version, 1);
});

test("a 10 MB scene round-trips and one over 16 MiB is refused", async () => {
  const ada = await signedInClient(service);
  const d = await newDiagram(ada);
  const points = Array.from({ length: 2000 }, (_, i) => [i, i * 0.5]);
  const one = { type: "freedraw", text: 'quote " and \\ back', points };
  const count = Math.ceil(10_000_000 / JSON.stringify(one).length);
  const scene = sceneWith(Array.from({ length: count }, (_, i) => ({ id: `f${i}`, ...one })));
  assert.ok(scene.length >= 10_000_000);
  const saved = await mustOk(save(ada, d, scene));
  assert.equal(saved.scene.length, scene.length);
  const got = await mustOk(ada.get(`/api/diagrams/${d.id}`));
  assert.equal(got.scene, scene);

  const huge = sceneWith([{ id: "big", text: "x".repeat(16 * 1024 * 1024) }]);
  const refused = await save(ada, got, huge);
  assert.equal(refused.status, 422);
  assert.deepEqual(refused.json.errors.map((e) => e.field), ["scene"]);
});

test("the list is newest edit first, paged, and searches names with LIKE characters taken literally", async () => {
  const ada = await signedInClient(service);
  const names = ["Alpha", "100% done", "Beta_plan", "a\\b", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota", "Kappa", "Lambda", "Mu"];
  const made = [];
  for (const n of names) made.push(await newDiagram(ada, n));
  // Saving moves a diagram to the top.
  await mustOk(save(ada, made[0], sceneWith([])));

  const first = await mustOk(ada.get("/api/diagrams"));
  assert.equal(first.items.length, 12);
  assert.ok(first.nextCursor);
  assert.equal(first.items[0].name, "Alpha");
  assert.ok(typeof first.items[0].scene === "string");
  const all = await walk(ada, "/api/diagrams?limit=5");
  assert.deepEqual(all.map((d) => d.name), ["Alpha", ...names.slice(1).reverse()]);

  const search = async (q) => (await walk(ada, `/api/diagrams?q=${encodeURIComponent(q)}`)).map((d) => d.name);
  assert.deepEqual(await search("%"), ["100% done"]);
  assert.deepEqual(await search("_"), ["Beta_plan"]);
  assert.deepEqual(await search("\\"), ["a\\b"]);
  assert.deepEqual(await search("ALP"), ["Alpha"]);
  assert.deepEqual((await search("eta")).sort(), ["Beta_plan", "Eta", "Theta", "Zeta"].sort());

  // A cursor of one search does not continue another.
  const paged = await mustOk(ada.get("/api/diagrams?limit=1&q=eta"));
  const other = await ada.get(`/api/diagrams?q=a&cursor=${encodeURIComponent(paged.nextCursor)}`);
  assert.equal(other.status, 422);
  assert.equal((await ada.get("/api/diagrams?limit=101")).status, 422);
});

test("trash, restore, purge and empty trash", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const [a, b, c] = [await newDiagram(ada, "A"), await newDiagram(ada, "B"), await newDiagram(ada, "C")];
  const bobs = await newDiagram(bob, "Bob's");
  assert.equal((await ada.delete(`/api/diagrams/${bobs.id}`)).status, 404);

  // A live diagram is not purged.
  assert.equal((await ada.delete(`/api/diagrams/${a.id}/purge`)).status, 404);
  assert.equal((await ada.get(`/api/diagrams/${a.id}`)).status, 200);

  for (const d of [a, b, c]) assert.equal((await ada.delete(`/api/diagrams/${d.id}`)).status, 204);
  await mustOk(bob.delete(`/api/diagrams/${bobs.id}`), 204);
  assert.equal((await ada.get(`/api/diagrams/${a.id}`)).status, 404);
  assert.equal((await ada.patch(`/api/diagrams/${a.id}`, { name: "X" })).status, 404);
  assert.equal((await save(ada, a, sceneWith([]))).status, 404);
  assert.equal((await ada.delete(`/api/diagrams/${a.id}`)).status, 404);
  assert.deepEqual((await walk(ada, "/api/diagrams")).length, 0);

  const trash = await walk(ada, "/api/diagrams/trash?limit=2");
  assert.deepEqual(trash.map((d) => d.name), ["C", "B", "A"]);
  assert.ok(trash.every((d) => typeof d.deletedAt === "string"));

  const restored = await mustOk(ada.post(`/api/diagrams/${b.id}/restore`));
  assert.equal(restored.name, "B");
  assert.equal(restored.deletedAt, undefined);
  assert.equal((await ada.post(`/api/diagrams/${b.id}/restore`)).status, 404);
  await mustOk(ada.delete(`/api/diagrams/${c.id}/purge`), 204);
  assert.equal((await ada.post(`/api/diagrams/${c.id}/restore`)).status, 404);

  await mustOk(ada.delete("/api/diagrams/trash"), 204);
  assert.deepEqual(await walk(ada, "/api/diagrams/trash"), []);
  assert.deepEqual((await walk(ada, "/api/diagrams")).map((d) => d.name), ["B"]);
  // Bob's trash is untouched.
  assert.deepEqual((await walk(bob, "/api/diagrams/trash")).map((d) => d.name), ["Bob's"]);
});

test("another account's diagram and malformed ids are not found", async () => {
  const ada = await signedInClient(service);
  const eve = await signedInClient(service);
  const d = await newDiagram(ada, "Secret");
  for (const id of [d.id, "not-an-id", "00000000-0000-4000-8000-000000000000"]) {
    assert.equal((await eve.get(`/api/diagrams/${id}`)).status, 404);
    assert.equal((await eve.patch(`/api/diagrams/${id}`, { name: "Mine" })).status, 404);
    assert.equal((await eve.patch(`/api/diagrams/${id}`, { scene: sceneWith([]), version: 1 })).status, 404);
    assert.equal((await eve.delete(`/api/diagrams/${id}`)).status, 404);
    assert.equal((await eve.post(`/api/diagrams/${id}/restore`)).status, 404);
    assert.equal((await eve.delete(`/api/diagrams/${id}/purge`)).status, 404);
  }
  assert.deepEqual(await walk(eve, "/api/diagrams?q=secret"), []);
  const mine = await mustOk(ada.get(`/api/diagrams/${d.id}`));
  assert.equal(mine.name, "Secret");
  assert.equal(mine.version, 1);
  const cursor = (await mustOk(ada.get("/api/diagrams?limit=1"))).nextCursor;
  if (cursor) assert.equal((await eve.get(`/api/diagrams?limit=1&cursor=${encodeURIComponent(cursor)}`)).status, 422);
  assert.equal((await new (await import("./support.mjs")).Client(service).get("/api/diagrams")).status, 401);
});
