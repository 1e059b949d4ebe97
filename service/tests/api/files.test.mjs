// Organising files: listings with their sorts and pages, search, the
// expanded listing, folders, renames, moves and the trash.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient } from "./support.mjs";
import { uploadFile, createFolder, listAll, storedObjects, sleep } from "./files_support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

const names = (entries) => entries.map((e) => e.name);

test("listings put folders first, sort both ways and page without gaps or repeats", async () => {
  const ada = await signedInClient(service);
  await createFolder(ada, "beta");
  await sleep(2);
  await createFolder(ada, "Alpha");
  // Equal names and equal sizes need the tie-breaker.
  for (const [name, size] of [["same.txt", 3], ["same.txt", 3], ["b.txt", 1], ["A.txt", 5], ["c.txt", 3]]) {
    await uploadFile(ada, name, Buffer.alloc(size, 1));
    await sleep(2); // distinct modification times
  }
  const sorts = [
    [{ sort: "name", direction: "asc" }, ["Alpha", "beta", "A.txt", "b.txt", "c.txt", "same.txt", "same.txt"]],
    [{ sort: "name", direction: "desc" }, ["beta", "Alpha", "same.txt", "same.txt", "c.txt", "b.txt", "A.txt"]],
    [{ sort: "size", direction: "desc" }, ["beta", "Alpha", "A.txt", "same.txt", "same.txt", "c.txt", "b.txt"]],
    [{ sort: "size", direction: "asc" }, ["Alpha", "beta", "b.txt", "c.txt", "same.txt", "same.txt", "A.txt"]],
    [{ sort: "updated_at", direction: "desc" }, ["Alpha", "beta", "c.txt", "A.txt", "b.txt", "same.txt", "same.txt"]],
    [{ sort: "updated_at", direction: "asc" }, ["beta", "Alpha", "same.txt", "same.txt", "b.txt", "A.txt", "c.txt"]],
  ];
  for (const [query, expected] of sorts) {
    const whole = await listAll(ada, query);
    assert.deepEqual(names(whole), expected, JSON.stringify(query));
    for (const limit of ["1", "2", "3"]) {
      const paged = await listAll(ada, { ...query, limit });
      assert.deepEqual(paged.map((e) => e.id), whole.map((e) => e.id), `${JSON.stringify(query)} by ${limit}`);
    }
  }
  const first = (await ada.get("/api/files?limit=2")).json;
  assert.equal(first.items.length, 2);
  const cursor = first.nextCursor;
  // A cursor belongs to its account, its sort and its folder.
  const bob = await signedInClient(service);
  for (const [client, query] of [[bob, ""], [ada, "&sort=size"], [ada, "&direction=desc"], [ada, `&folderId=${first.items[0].id}`]]) {
    const r = await client.get(`/api/files?cursor=${encodeURIComponent(cursor)}${query}`);
    assert.equal(r.status, 422, query);
    assert.equal(r.json.errors[0].field, "cursor");
  }
  for (const bad of ["sort=kind", "direction=up", "limit=0", "limit=1000", "cursor=forged.x"]) {
    assert.equal((await ada.get(`/api/files?${bad}`)).status, 422, bad);
  }
});

test("search covers every folder, ignores letter case and takes wildcards literally", async () => {
  const ada = await signedInClient(service);
  const course = await createFolder(ada, "Course");
  const week = await createFolder(ada, "Week 1", course.id);
  await uploadFile(ada, "Slides_Week1.pdf", Buffer.from("x"), { folderId: week.id, contentType: "application/pdf" });
  await uploadFile(ada, "slides-draft.pdf", Buffer.from("x"), { contentType: "application/pdf" });
  await uploadFile(ada, "100% done.txt", Buffer.from("x"));
  await uploadFile(ada, "1000 done.txt", Buffer.from("x"));
  assert.deepEqual(names(await listAll(ada, { q: "  SLIDES " })), ["slides-draft.pdf", "Slides_Week1.pdf"]);
  assert.deepEqual(names(await listAll(ada, { q: "week" })), ["Week 1", "Slides_Week1.pdf"]);
  assert.deepEqual(names(await listAll(ada, { q: "100%" })), ["100% done.txt"]);
  assert.deepEqual(names(await listAll(ada, { q: "s_w" })), ["Slides_Week1.pdf"]);
  assert.deepEqual(names(await listAll(ada, { q: "nothing like it" })), []);
  const hit = (await listAll(ada, { q: "slides_week" }))[0];
  assert.equal(hit.parentId, week.id);
  // An empty search lists the folder.
  assert.deepEqual(names(await listAll(ada, { q: "  " })), ["Course", "100% done.txt", "1000 done.txt", "slides-draft.pdf"]);
});

test("folders count their entries; the expanded listing opens a deep folder at once", async () => {
  const ada = await signedInClient(service);
  const a = await createFolder(ada, "a");
  const b = await createFolder(ada, "b", a.id);
  const c = await createFolder(ada, "c", b.id);
  await uploadFile(ada, "in-b.txt", Buffer.from("x"), { folderId: b.id });
  await uploadFile(ada, "in-c.txt", Buffer.from("x"), { folderId: c.id });
  assert.equal((await listAll(ada, { folderId: a.id }))[0].itemCount, 2);
  const r = await ada.get(`/api/files/expanded?folderId=${c.id}&sort=name&direction=asc&limit=100`);
  assert.equal(r.status, 200);
  assert.deepEqual(r.json.map((e) => e.folderId), [c.id, b.id, a.id, null]);
  assert.deepEqual(names(r.json[0].page.items), ["in-c.txt"]);
  assert.deepEqual(names(r.json[1].page.items), ["c", "in-b.txt"]);
  assert.equal(r.json[3].page.nextCursor, null);
  const top = (await ada.get("/api/files/expanded")).json;
  assert.deepEqual(top.map((e) => e.folderId), [null]);
  assert.equal((await ada.get(`/api/files/expanded?folderId=${crypto.randomUUID()}`)).status, 404);
  // The expanded pages carry cursors that continue like the plain listing's.
  const paged = (await ada.get(`/api/files/expanded?folderId=${b.id}&limit=1`)).json[0].page;
  const next = await ada.get(`/api/files?folderId=${b.id}&limit=1&cursor=${encodeURIComponent(paged.nextCursor)}`);
  assert.deepEqual(names(next.json.items), ["in-b.txt"]);
});

test("folders are listed page by page, created, renamed and checked", async () => {
  const ada = await signedInClient(service);
  const made = [];
  for (let i = 0; i < 5; i++) made.push((await createFolder(ada, ` Folder ${i} `)).id);
  assert.equal((await ada.get(`/api/files/folders`)).json.items[0].name.startsWith("Folder"), true);
  const seen = [];
  let cursor = "";
  for (let i = 0; i < 10; i++) {
    const r = (await ada.get(`/api/files/folders?limit=2${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ""}`)).json;
    seen.push(...r.items.map((f) => f.id));
    cursor = r.nextCursor;
    if (!cursor) break;
  }
  assert.deepEqual(seen.sort(), made.sort());
  const renamed = await ada.patch(`/api/files/folders/${made[0]}`, { name: "  Renamed  " });
  assert.equal(renamed.json.name, "Renamed");
  const emoji = "\u{1F4DA}";
  for (const [body, message] of [[{ name: "   " }, "Required"], [{ name: emoji.repeat(101) }, "Must be at most 100 characters"], [{}, "Required"]]) {
    const r = await ada.post("/api/files/folders", body);
    assert.equal(r.status, 422);
    assert.equal(r.json.errors[0].message, message);
  }
  assert.equal((await ada.post("/api/files/folders", { name: emoji.repeat(100) })).status, 201);
  assert.equal((await ada.post("/api/files/folders", { name: "x", parentId: crypto.randomUUID() })).status, 404);
  const file = await uploadFile(ada, "old.txt", Buffer.from("x"));
  assert.equal((await ada.patch(`/api/files/${file.id}`, { name: " new.txt " })).json.name, "new.txt");
  assert.equal((await ada.patch(`/api/files/${file.id}`, { name: "" })).status, 422);
  assert.equal((await ada.patch(`/api/files/${crypto.randomUUID()}`, { name: "a" })).status, 404);
  assert.equal((await ada.patch("/api/files/not-an-id", { name: "a" })).status, 404);
});

test("moves refuse a folder into itself or below itself and change nothing then", async () => {
  const ada = await signedInClient(service);
  const a = await createFolder(ada, "a");
  const b = await createFolder(ada, "b", a.id);
  const c = await createFolder(ada, "c", b.id);
  const other = await createFolder(ada, "other");
  const file = await uploadFile(ada, "f.txt", Buffer.from("x"));
  for (const destination of [a.id, b.id, c.id]) {
    const r = await ada.post("/api/files/move", { items: [{ kind: "file", id: file.id }, { kind: "folder", id: a.id }], folderId: destination });
    assert.equal(r.status, 409, destination);
    assert.equal(r.json.code, "conflict");
  }
  assert.deepEqual(names(await listAll(ada)), ["a", "other", "f.txt"]);
  assert.equal((await ada.post("/api/files/move", { items: [{ kind: "folder", id: b.id }, { kind: "file", id: file.id }], folderId: other.id })).status, 204);
  assert.deepEqual(names(await listAll(ada, { folderId: other.id })), ["b", "f.txt"]);
  assert.deepEqual(names(await listAll(ada, { folderId: b.id })), ["c"]);
  // Back to the top.
  assert.equal((await ada.post("/api/files/move", { items: [{ kind: "folder", id: b.id }] })).status, 204);
  assert.deepEqual(names(await listAll(ada)), ["a", "b", "other"]);
  assert.equal((await ada.post("/api/files/move", { items: [{ kind: "file", id: file.id }], folderId: crypto.randomUUID() })).status, 404);
  for (const items of [[], [{ kind: "note", id: file.id }], [{ kind: "file", id: "x" }], "all"]) {
    assert.equal((await ada.post("/api/files/move", { items })).status, 422, JSON.stringify(items));
  }
});

test("a trashed folder takes its subtree along and brings it back whole", async () => {
  const ada = await signedInClient(service);
  const course = await createFolder(ada, "course");
  const week = await createFolder(ada, "week1", course.id);
  await uploadFile(ada, "slides.pdf", Buffer.alloc(10), { folderId: week.id, contentType: "application/pdf" });
  await uploadFile(ada, "notes.txt", Buffer.alloc(5), { folderId: course.id });
  const loose = await uploadFile(ada, "loose.txt", Buffer.alloc(2), { folderId: week.id });
  // Trashed on its own first: it stays a separate trash entry.
  assert.equal((await ada.delete(`/api/files/${loose.id}`)).status, 204);
  assert.equal((await ada.post("/api/files/delete", { items: [{ kind: "folder", id: course.id }] })).status, 204);
  assert.deepEqual(await listAll(ada), []);
  assert.deepEqual(await listAll(ada, { q: "slides" }), []);
  assert.equal((await ada.get(`/api/files?folderId=${week.id}`)).status, 404);
  assert.equal((await ada.get("/api/files/folders")).json.items.length, 0);

  const folders = (await ada.get("/api/files/folders/trash")).json.items;
  assert.deepEqual(folders.map(({ name, fileCount, folderCount, size }) => ({ name, fileCount, folderCount, size })), [{ name: "course", fileCount: 2, folderCount: 1, size: 15 }]);
  const files = (await ada.get("/api/files/trash")).json.items;
  assert.deepEqual(files.map(({ name, size, folderName }) => ({ name, size, folderName })), [{ name: "loose.txt", size: 2, folderName: "week1" }]);
  const usage = (await ada.get("/api/files/usage")).json;
  assert.deepEqual([usage.usedBytes, usage.trashedBytes, usage.files], [17, 17, 0]);

  const restored = await ada.post(`/api/files/folders/${course.id}/restore`);
  assert.equal(restored.status, 200);
  assert.equal(restored.json.name, "course");
  assert.deepEqual(names(await listAll(ada, { folderId: week.id })), ["slides.pdf"]);
  assert.deepEqual(names(await listAll(ada, { folderId: course.id })), ["week1", "notes.txt"]);
  assert.equal((await ada.post(`/api/files/folders/${course.id}/restore`)).status, 404, "not in the trash any more");
  const back = await ada.post(`/api/files/${loose.id}/restore`);
  assert.equal(back.json.folderId, week.id);
});

test("restoring into a folder that is gone lands at the top", async () => {
  const ada = await signedInClient(service);
  const box = await createFolder(ada, "box");
  const file = await uploadFile(ada, "inside.txt", Buffer.from("x"), { folderId: box.id });
  await ada.delete(`/api/files/${file.id}`);
  await ada.post("/api/files/delete", { items: [{ kind: "folder", id: box.id }] });
  assert.equal((await ada.delete(`/api/files/folders/${box.id}/purge`)).status, 204);
  const r = await ada.post("/api/files/restore", { items: [{ kind: "file", id: file.id }] });
  assert.equal(r.status, 204);
  assert.deepEqual((await listAll(ada)).map((e) => [e.name, e.parentId]), [["inside.txt", null]]);
});

test("purging a folder and emptying the trash delete every byte that went with them", async () => {
  const ada = await signedInClient(service);
  const keys = async (ids) => Promise.all(ids.map(async (id) => new URL((await ada.get(`/api/files/${id}/url`)).json.url).pathname.split("/").pop()));
  const onDisk = (key) => storedObjects(service).some((o) => o.name === key);
  const top = await createFolder(ada, "top");
  const sub = await createFolder(ada, "sub", top.id);
  const deep = await uploadFile(ada, "deep.txt", Buffer.from("deep"), { folderId: sub.id });
  const single = await uploadFile(ada, "single.txt", Buffer.from("single"));
  const kept = await uploadFile(ada, "kept.txt", Buffer.from("kept"));
  const [deepKey, singleKey, keptKey] = await keys([deep.id, single.id, kept.id]);
  assert.equal((await ada.delete(`/api/files/folders/${top.id}/purge`)).status, 404, "only trashed folders are purged");
  await ada.post("/api/files/delete", { items: [{ kind: "folder", id: top.id }] });
  assert.equal((await ada.delete(`/api/files/folders/${sub.id}/purge`)).status, 404, "the subfolder went with its parent");
  assert.equal((await ada.delete(`/api/files/folders/${top.id}/purge`)).status, 204);
  assert.ok(!onDisk(deepKey));
  assert.equal((await ada.get("/api/files/folders/trash")).json.items.length, 0);

  await ada.post("/api/files/delete", { items: [{ kind: "file", id: single.id }] });
  const emptied = await ada.delete("/api/files/trash");
  assert.equal(emptied.status, 200);
  assert.deepEqual(emptied.json, { files: 1, folders: 0 });
  assert.ok(!onDisk(singleKey));
  assert.ok(onDisk(keptKey));
  assert.deepEqual((await ada.get("/api/files/trash")).json, { items: [], nextCursor: null });
  assert.equal((await ada.get("/api/files/usage")).json.usedBytes, 4);
});

test("trash listings page newest first", async () => {
  const ada = await signedInClient(service);
  const ids = [];
  for (let i = 0; i < 5; i++) {
    const f = await uploadFile(ada, `t${i}.txt`, Buffer.from("x"));
    await ada.delete(`/api/files/${f.id}`);
    ids.push(f.id);
    await sleep(2);
  }
  for (let i = 0; i < 3; i++) {
    const f = await createFolder(ada, `d${i}`);
    await ada.post("/api/files/delete", { items: [{ kind: "folder", id: f.id }] });
    await sleep(2);
  }
  const walk = async (path) => {
    const out = [];
    let cursor = "";
    for (let i = 0; i < 10; i++) {
      const r = (await ada.get(`${path}?limit=2${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ""}`)).json;
      out.push(...r.items);
      cursor = r.nextCursor;
      if (!cursor) return out;
    }
  };
  assert.deepEqual((await walk("/api/files/trash")).map((f) => f.id), ids.reverse());
  const folders = await walk("/api/files/folders/trash");
  assert.deepEqual(folders.map((f) => f.name), ["d2", "d1", "d0"]);
  assert.deepEqual(Object.keys(folders[0]).sort(), ["deletedAt", "fileCount", "folderCount", "id", "name", "size"]);
  const cursor = (await ada.get("/api/files/trash?limit=1")).json.nextCursor;
  assert.equal((await ada.get(`/api/files/folders/trash?cursor=${encodeURIComponent(cursor)}`)).status, 422);
});

test("a file lists the notes that use it", async () => {
  const ada = await signedInClient(service);
  const eve = await signedInClient(service);
  const file = await uploadFile(ada, "diagram.png", Buffer.from([1, 2, 3]), { contentType: "image/png" });
  const other = await uploadFile(ada, "unused.txt", Buffer.from("x"));
  const address = `quorvantis:file/${file.id}`;
  const note = async (client, title, body) => {
    const r = await client.post("/api/notes", { title, body });
    assert.ok(r.status === 200 || r.status === 201, r.text);
    return r.json.id;
  };
  const physics = await note(ada, "Physics", `See ![diagram](${address}) and again ${address}.`);
  const biology = await note(ada, "Biology", `![](${address})`);
  const trashed = await note(ada, "Old", `![](${address})`);
  await note(ada, "Plain", "no files here");
  await note(eve, "Eve's", `![](${address})`);
  const gone = await ada.delete(`/api/notes/${trashed}`);
  assert.ok(gone.status >= 200 && gone.status < 300, gone.text);
  const entries = await listAll(ada);
  const links = entries.find((e) => e.id === file.id).links;
  assert.deepEqual(links, [
    { kind: "note", id: biology, title: "Biology" },
    { kind: "note", id: physics, title: "Physics" },
  ]);
  assert.deepEqual(entries.find((e) => e.id === other.id).links, []);
});
