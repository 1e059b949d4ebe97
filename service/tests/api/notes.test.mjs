import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startService, signedInClient } from "./support.mjs";
import { mustOk, newNote, newFolder, patchNote, walk, tree, signInAgain } from "./notes_support.mjs";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

test("every account starts with a Templates folder", async () => {
  const ada = await signedInClient(service);
  const t = await tree(ada);
  assert.deepEqual(t.folders.map((f) => [f.name, f.parentId]), [["Templates", null]]);
  assert.deepEqual(t.notes, []);
});

test("a note's version rises with every accepted change and a stale one is refused", async () => {
  const ada = await signedInClient(service);
  const created = await newNote(ada, { title: "  Plan  ", body: "one\n", tags: ["#Work", "work", "@Later"], aliases: ["  the   [plan] "] });
  assert.equal(created.version, 1);
  assert.equal(created.title, "Plan");
  assert.deepEqual(created.tags, ["work", "later"]);
  assert.deepEqual(created.tagColors, [null, null]);
  assert.deepEqual(created.aliases, ["the plan"]);
  assert.equal(created.deletedAt, null);

  const saved = await patchNote(ada, created, { body: "one\ntwo\n" });
  assert.equal(saved.version, 2);
  const stale = await ada.patch(`/api/notes/${created.id}`, { version: 1, body: "lost\n" });
  assert.equal(stale.status, 409);
  assert.equal(stale.json.code, "version_conflict");
  assert.equal(stale.json.currentVersion, 2);
  // Sending the same values is not a change.
  assert.equal((await patchNote(ada, saved, { body: "one\ntwo\n" })).version, 2);
  const moved = await patchNote(ada, saved, { folderId: (await newFolder(ada, "Work")).id });
  assert.equal(moved.version, 3);
  const got = await mustOk(ada.get(`/api/notes/${created.id}`));
  assert.equal(got.body, "one\ntwo\n");
  assert.equal(got.version, 3);
  assert.equal((await ada.patch(`/api/notes/${created.id}`, { body: "x" })).status, 422);
});

test("note fields are checked with the editor's messages", async () => {
  const ada = await signedInClient(service);
  const cases = [
    [{ title: "   " }, "title", "Required"],
    [{ title: "x".repeat(101) }, "title", "Must be at most 100 characters"],
    [{ tags: ["two words"] }, "tags/0", "Tags cannot contain spaces."],
    [{ tags: ["##"] }, "tags/0", "Type a tag name."],
    [{ tags: ["t".repeat(51)] }, "tags/0", "Tags are at most 50 characters."],
    [{ tags: Array.from({ length: 21 }, (_, i) => `t${i}`) }, "tags", "At most 20 tags per note"],
    [{ aliases: ["[]"] }, "aliases/0", "Type an alias."],
    [{ title: "Plan", aliases: ["PLAN"] }, "aliases/0", "That is already the note's title."],
    [{ aliases: Array.from({ length: 21 }, (_, i) => `a${i}`) }, "aliases", "At most 20 aliases per note"],
    [{ body: "\u{1F600}".repeat(500001) }, "body", "Must be at most 500000 characters"],
    [{ folderId: "not-an-id" }, "folderId", null],
  ];
  for (const [body, field, message] of cases) {
    const r = await ada.post("/api/notes", body);
    assert.equal(r.status, 422, `${field}: ${r.text.slice(0, 200)}`);
    assert.equal(r.json.errors[0].field, field);
    if (message) assert.equal(r.json.errors[0].message, message);
  }
  // Duplicate aliases collapse, and a body of exactly 500000 emoji passes.
  const n = await newNote(ada, { aliases: ["Ab", "aB"], body: "\u{1F600}".repeat(500000) });
  assert.deepEqual(n.aliases, ["Ab"]);
});

test("sibling names clash, but creating folders, untitled notes and copies never does", async () => {
  const ada = await signedInClient(service);
  const names = [];
  for (let i = 0; i < 3; i++) names.push((await newFolder(ada)).name);
  assert.deepEqual(names, ["New folder", "New folder 2", "New folder 3"]);
  const inner = await newFolder(ada, "New folder", (await tree(ada)).folders.find((f) => f.name === "New folder").id);
  assert.equal(inner.name, "New folder");

  const a = await newNote(ada);
  const b = await newNote(ada);
  assert.equal(a.title, "");
  assert.equal(b.title, "");

  const source = await newNote(ada, { title: "Recipe", body: "flour", tags: ["food"] });
  const copy = await newNote(ada, { templateId: source.id });
  assert.equal(copy.title, "Recipe 2");
  assert.equal(copy.body, "flour");
  assert.deepEqual(copy.tags, ["food"]);
  assert.notEqual(copy.id, source.id);
  assert.equal((await newNote(ada, { templateId: source.id })).title, "Recipe 3");
  const elsewhere = await newFolder(ada, "Elsewhere");
  assert.equal((await newNote(ada, { templateId: source.id, folderId: elsewhere.id })).title, "Recipe");

  const typed = await ada.post("/api/notes", { title: "recipe" });
  assert.equal(typed.status, 409);
  assert.equal(typed.json.code, "conflict");
  const rename = await ada.patch(`/api/notes/${a.id}`, { version: a.version, title: "RECIPE" });
  assert.equal(rename.status, 409);
  const inFolder = await newNote(ada, { title: "Recipe", folderId: (await newFolder(ada, "Box")).id });
  const move = await ada.patch(`/api/notes/${inFolder.id}`, { version: inFolder.version, folderId: null });
  assert.equal(move.status, 409);

  const folderRename = await ada.patch(`/api/note-folders/${elsewhere.id}`, { name: "new FOLDER" });
  assert.equal(folderRename.status, 409);
  assert.equal(folderRename.json.code, "conflict");
  // A trashed sibling no longer holds its name.
  await mustOk(ada.delete(`/api/notes/${source.id}`), 204);
  assert.equal((await newNote(ada, { title: "Recipe" })).title, "Recipe");
});

test("a folder cannot move into itself or below itself", async () => {
  const ada = await signedInClient(service);
  const top = await newFolder(ada, "Top");
  const mid = await newFolder(ada, "Mid", top.id);
  const low = await newFolder(ada, "Low", mid.id);
  for (const target of [top.id, mid.id, low.id]) {
    const r = await ada.post(`/api/note-folders/${top.id}/move`, { parentId: target });
    assert.equal(r.status, 422, target);
    assert.equal(r.json.errors[0].field, "parentId");
  }
  const out = await mustOk(ada.post(`/api/note-folders/${low.id}/move`, { parentId: null }));
  assert.equal(out.parentId, null);
  const under = await mustOk(ada.post(`/api/note-folders/${top.id}/move`, { parentId: low.id }));
  assert.equal(under.parentId, low.id);
  assert.equal((await ada.post(`/api/note-folders/${low.id}/move`, { parentId: mid.id })).status, 422);
});

test("a trashed folder goes and comes back with what was inside it", async () => {
  const ada = await signedInClient(service);
  const course = await newFolder(ada, "Course");
  const week = await newFolder(ada, "Week 1", course.id);
  const lecture = await newNote(ada, { title: "Lecture", folderId: week.id });
  const summary = await newNote(ada, { title: "Summary", folderId: course.id });
  const early = await newNote(ada, { title: "Early", folderId: course.id });
  await mustOk(ada.delete(`/api/notes/${early.id}`), 204);
  await mustOk(ada.delete(`/api/note-folders/${course.id}`), 204);

  const t = await tree(ada);
  assert.deepEqual(t.folders.map((f) => f.name), ["Templates"]);
  assert.deepEqual(t.notes, []);
  const folders = await walk(ada, "/api/note-folders/trash");
  assert.deepEqual(folders.map((f) => [f.name, f.noteCount, f.folderCount]), [["Course", 2, 1]]);
  assert.ok(folders[0].deletedAt);
  const notes = await walk(ada, "/api/notes/trash");
  assert.deepEqual(notes.map((n) => [n.title, n.folderName]), [["Early", "Course"]]);
  assert.equal((await mustOk(ada.get(`/api/notes/${lecture.id}`))).deletedAt !== null, true);
  assert.equal((await ada.patch(`/api/notes/${lecture.id}`, { version: 2, body: "x" })).status, 404);
  assert.equal((await ada.post("/api/notes", { folderId: week.id })).status, 404);

  const restored = await mustOk(ada.post(`/api/note-folders/${course.id}/restore`));
  assert.equal(restored.name, "Course");
  const back = await tree(ada);
  assert.deepEqual(back.folders.map((f) => f.name).sort(), ["Course", "Templates", "Week 1"]);
  assert.deepEqual(back.notes.map((n) => n.title).sort(), ["Lecture", "Summary"]);
  assert.equal(back.notes.find((n) => n.id === summary.id).folderId, course.id);
  // The note trashed on its own stays until restored, then returns to its folder.
  assert.deepEqual((await walk(ada, "/api/notes/trash")).map((n) => n.title), ["Early"]);
  const again = await mustOk(ada.post(`/api/notes/${early.id}/restore`));
  assert.equal(again.folderId, course.id);
  assert.equal(again.deletedAt, null);
  assert.equal((await ada.post(`/api/notes/${early.id}/restore`)).status, 404);
});

test("restoring where the name is taken again picks a free one; purge and empty trash", async () => {
  const ada = await signedInClient(service);
  const first = await newNote(ada, { title: "Ideas" });
  await mustOk(ada.delete(`/api/notes/${first.id}`), 204);
  await newNote(ada, { title: "Ideas" });
  assert.equal((await mustOk(ada.post(`/api/notes/${first.id}/restore`))).title, "Ideas 2");

  const parent = await newFolder(ada, "Parent");
  const child = await newFolder(ada, "Child", parent.id);
  const inChild = await newNote(ada, { folderId: child.id, title: "Deep" });
  await mustOk(ada.delete(`/api/note-folders/${parent.id}`), 204);
  // Restoring only the inner folder brings it to the top level with its note.
  await mustOk(ada.post(`/api/note-folders/${child.id}/restore`));
  assert.equal((await tree(ada)).folders.find((f) => f.id === child.id).parentId, null);
  assert.equal((await mustOk(ada.get(`/api/notes/${inChild.id}`))).deletedAt, null);
  assert.equal((await ada.delete(`/api/notes/${inChild.id}/purge`)).status, 404);

  await mustOk(ada.delete(`/api/note-folders/${parent.id}/purge`), 204);
  assert.equal((await ada.get(`/api/notes/${inChild.id}`)).status, 200);
  const gone = await newNote(ada, { title: "Gone" });
  await mustOk(ada.delete(`/api/notes/${gone.id}`), 204);
  await mustOk(ada.delete(`/api/notes/${gone.id}/purge`), 204);
  assert.equal((await ada.get(`/api/notes/${gone.id}`)).status, 404);

  const doomed = await newFolder(ada, "Doomed");
  await newNote(ada, { folderId: doomed.id });
  await mustOk(ada.delete(`/api/note-folders/${doomed.id}`), 204);
  await mustOk(ada.delete("/api/notes/trash"), 204);
  assert.deepEqual(await walk(ada, "/api/notes/trash"), []);
  assert.deepEqual(await walk(ada, "/api/note-folders/trash"), []);
});

test("children come in the six orders, folders first or mixed, page by page", async () => {
  const ada = await signedInClient(service);
  const box = await newFolder(ada, "Box");
  const made = [];
  for (const [kind, name] of [["note", "banana"], ["folder", "Cherry"], ["note", ""], ["note", "Apple"], ["folder", "date"]]) {
    made.push(kind === "note" ? await newNote(ada, name ? { title: name, folderId: box.id } : { folderId: box.id }) : await newFolder(ada, name, box.id));
    await new Promise((r) => setTimeout(r, 5));
  }
  const label = (i) => (i.kind === "folder" ? `F:${i.name}` : `N:${i.title || "Untitled"}`);
  const cases = [
    ["name_asc", true, ["F:Cherry", "F:date", "N:Apple", "N:banana", "N:Untitled"]],
    ["name_desc", true, ["F:date", "F:Cherry", "N:Untitled", "N:banana", "N:Apple"]],
    ["name_asc", false, ["N:Apple", "N:banana", "F:Cherry", "F:date", "N:Untitled"]],
    ["created_asc", false, ["N:banana", "F:Cherry", "N:Untitled", "N:Apple", "F:date"]],
    ["created_desc", true, ["F:date", "F:Cherry", "N:Apple", "N:Untitled", "N:banana"]],
    ["modified_desc", false, ["F:date", "N:Apple", "N:Untitled", "F:Cherry", "N:banana"]],
    ["modified_asc", true, ["F:Cherry", "F:date", "N:banana", "N:Untitled", "N:Apple"]],
  ];
  for (const [order, foldersFirst, expected] of cases) {
    const items = await walk(ada, `/api/notes/children?folderId=${box.id}&order=${order}&foldersFirst=${foldersFirst}&limit=2`);
    assert.deepEqual(items.map(label), expected, `${order} ${foldersFirst}`);
  }
  const first = await mustOk(ada.get(`/api/notes/children?folderId=${box.id}&limit=2`));
  const otherList = await ada.get(`/api/notes/children?folderId=${box.id}&order=name_desc&cursor=${encodeURIComponent(first.nextCursor)}`);
  assert.equal(otherList.status, 422);
  assert.equal((await ada.get("/api/notes/children?order=sideways")).status, 422);
});

test("the expanded listing holds the folder asked for and every folder leading to it", async () => {
  const ada = await signedInClient(service);
  const a = await newFolder(ada, "A");
  const b = await newFolder(ada, "B", a.id);
  const c = await newFolder(ada, "C", b.id);
  await newNote(ada, { title: "in c", folderId: c.id });
  const pages = await mustOk(ada.get(`/api/notes/children/expanded?folderId=${c.id}&order=name_asc&foldersFirst=true`));
  assert.deepEqual(pages.map((p) => p.folderId), [null, a.id, b.id, c.id]);
  assert.deepEqual(pages[3].page.items.map((i) => i.title), ["in c"]);
  assert.deepEqual(pages[0].page.items.map((i) => i.name), ["A", "Templates"]);
  const top = await mustOk(ada.get("/api/notes/children/expanded"));
  assert.deepEqual(top.map((p) => p.folderId), [null]);
});

test("search ranks hits, marks matches, filters by tag and treats the query as text", async () => {
  const ada = await signedInClient(service);
  await newNote(ada, { title: "Photosynthesis", body: "Light turns into sugar inside the leaf.", tags: ["bio"] });
  await newNote(ada, { title: "Lab diary", body: "Today we measured photosynthesis rates.\nAlso \u0001odd\u0002 marks.", tags: ["lab"] });
  await newNote(ada, { title: "Other", body: "Nothing relevant" });
  const hits = await mustOk(ada.get(`/api/notes/search?q=${encodeURIComponent("photosynth")}`));
  assert.deepEqual(hits.map((h) => h.title), ["Photosynthesis", "Lab diary"]);
  assert.match(hits[1].snippet, /\u0001photosynthesis\u0002 rates/);
  const tagged = await mustOk(ada.get(`/api/notes/search?q=${encodeURIComponent("photosynthesis tag:#Lab")}`));
  assert.deepEqual(tagged.map((h) => h.title), ["Lab diary"]);
  const tagOnly = await mustOk(ada.get(`/api/notes/search?q=${encodeURIComponent("tag:bio")}`));
  assert.deepEqual(tagOnly.map((h) => h.title), ["Photosynthesis"]);
  const odd = await mustOk(ada.get(`/api/notes/search?q=${encodeURIComponent("odd")}`));
  assert.equal(odd.length, 1);
  assert.equal(odd[0].snippet.split("\u0001").length, 2, "only the service's own markers remain");
  for (const q of ["'; DROP TABLE notes; --", "\" OR 1=1", "NEAR(a b)", "a & b | !c", "\u0001\u0002", "*", ""]) {
    const r = await ada.get(`/api/notes/search?q=${encodeURIComponent(q)}`);
    assert.equal(r.status, 200, q);
  }
  assert.equal((await tree(ada)).notes.length, 3);
  const bob = await signedInClient(service);
  assert.deepEqual(await mustOk(bob.get("/api/notes/search?q=photosynthesis")), []);
});

test("a body at the size limit with many distinct words saves and is found", async () => {
  const ada = await signedInClient(service);
  const words = [];
  let length = 0;
  for (let i = 0; length < 495000; i++) {
    const w = `w${i.toString(36)}q${(i * 7919).toString(36)}`;
    words.push(w);
    length += w.length + 1;
  }
  const body = `needle ${"x".repeat(3000)} ${words.join(" ")}`.slice(0, 500000);
  const note = await newNote(ada, { title: "Huge", body });
  assert.equal(note.body.length, body.length);
  const hits = await mustOk(ada.get("/api/notes/search?q=needle"));
  assert.deepEqual(hits.map((h) => h.id), [note.id]);
  assert.ok(hits[0].snippet.startsWith("\u0001needle\u0002"));
  assert.equal((await patchNote(ada, note, { body: `${body.slice(0, 1000)} changed` })).version, 2);
});

test("backlinks list mentions with counts, and plain-text matches that are not mentions", async () => {
  const ada = await signedInClient(service);
  const target = await newNote(ada, { title: "Photosynthesis", aliases: ["light reactions"], body: "## Steps\ntext ^step1\n" });
  const id = target.id;
  const linker = await newNote(ada, { title: "Linker", body: `See @[${id}] and @[${id.toUpperCase()}#Steps|the steps].\nAgain @[${id}#^step1]` });
  const plain = await newNote(ada, { title: "Plain", body: "We read about photosynthesis today." });
  await newNote(ada, { title: "Alias", body: "The Light Reactions come first." });
  await newNote(ada, { title: "Coded", body: "`photosynthesis` and\n```\nphotosynthesis\n```\n\\photosynthesis" });
  await newNote(ada, { title: "Glued", body: "photosynthesisX and [photosynthesis](https://example.com) https://x.org/photosynthesis" });
  await newNote(ada, { title: "Escaped", body: `\\@[${id}] and email@[${id}] and \`@[${id}]\`` });

  const back = await mustOk(ada.get(`/api/notes/${id}/backlinks`));
  assert.deepEqual(back.linked.map((l) => [l.title, l.count]), [["Linker", 3]]);
  assert.match(back.linked[0].snippet, /^See @\[/);
  assert.deepEqual(back.unlinked.map((u) => u.title).sort(), ["Alias", "Plain"]);
  assert.equal(back.unlinked.find((u) => u.title === "Plain").snippet, "We read about photosynthesis today.");

  const links = await mustOk(ada.get(`/api/notes/${linker.id}/links`));
  assert.deepEqual(links.map((l) => [l.heading, l.blockId, l.alias, l.trashed]), [
    [null, null, null, false], ["Steps", null, "the steps", false], [null, "step1", null, false]]);
  assert.deepEqual(await mustOk(ada.get(`/api/notes/${id}/blocks`)), [{ id: "step1", line: 1, text: "text" }]);

  const graph = await mustOk(ada.get("/api/notes/graph"));
  assert.deepEqual(graph.edges, [{ source: linker.id, target: id }]);

  await mustOk(ada.delete(`/api/notes/${id}`), 204);
  assert.equal((await mustOk(ada.get(`/api/notes/${linker.id}/links`)))[0].trashed, true);
  assert.deepEqual((await mustOk(ada.get("/api/notes/graph"))).edges, []);
  // Editing the body away removes the link.
  await patchNote(ada, linker, { body: "nothing" });
  await mustOk(ada.post(`/api/notes/${id}/restore`));
  assert.deepEqual((await mustOk(ada.get(`/api/notes/${id}/backlinks`))).linked, []);
  assert.ok(plain);
});

test("resolve answers the caller's own notes only", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const mine = await newNote(ada, { title: "Mine" });
  const gone = await newNote(ada, { title: "Binned" });
  await mustOk(ada.delete(`/api/notes/${gone.id}`), 204);
  const theirs = await newNote(bob, { title: "Bob's secret" });
  const missing = "00000000-0000-4000-8000-000000000000";
  const r = await mustOk(ada.post("/api/notes/resolve", { ids: [mine.id.toUpperCase(), gone.id, theirs.id, missing] }));
  assert.deepEqual(r.map((x) => [x.title, x.trashed]).sort(), [["Binned", true], ["Mine", false]]);
  assert.ok(!JSON.stringify(r).includes("secret"));
  const many = Array.from({ length: 201 }, () => missing);
  assert.equal((await ada.post("/api/notes/resolve", { ids: many })).status, 422);
  assert.equal((await ada.post("/api/notes/resolve", { ids: ["nope"] })).json.errors[0].field, "ids/0");
});

test("tags carry colours and counts; renaming and deleting reach every note", async () => {
  const ada = await signedInClient(service);
  const tag = await mustOk(ada.post("/api/note-tags", { name: " #Biology ", color: "#22AA55" }));
  assert.deepEqual([tag.name, tag.color, tag.noteCount], ["biology", "#22aa55", 0]);
  assert.equal((await ada.post("/api/note-tags", { name: "biology" })).status, 409);
  assert.equal((await ada.post("/api/note-tags", { name: "x", color: "red; background:url(x)" })).status, 422);
  const n = await newNote(ada, { title: "Cells", tags: ["biology", "exam"] });
  assert.deepEqual(n.tagColors, ["#22aa55", null]);
  const listed = await walk(ada, "/api/note-tags?limit=1");
  assert.deepEqual(listed.map((t) => [t.name, t.noteCount]), [["biology", 1], ["exam", 1]]);
  assert.deepEqual((await walk(ada, "/api/note-tags?q=bio")).map((t) => t.name), ["biology"]);

  const renamed = await mustOk(ada.patch(`/api/note-tags/${tag.id}`, { name: "bio", color: null }));
  assert.deepEqual([renamed.name, renamed.color], ["bio", null]);
  const after = await mustOk(ada.get(`/api/notes/${n.id}`));
  assert.deepEqual(after.tags, ["bio", "exam"]);
  assert.equal(after.version, 2);
  const exam = listed.find((t) => t.name === "exam");
  assert.equal((await ada.patch(`/api/note-tags/${tag.id}`, { name: "exam" })).status, 409);
  await mustOk(ada.patch(`/api/note-tags/${exam.id}`, { color: "#123" }));
  assert.deepEqual((await mustOk(ada.get("/api/notes/graph"))).tagColors, [{ name: "exam", color: "#123" }]);
  await mustOk(ada.delete(`/api/note-tags/${tag.id}`), 204);
  const final = await mustOk(ada.get(`/api/notes/${n.id}`));
  assert.deepEqual(final.tags, ["exam"]);
  assert.equal(final.version, 3);
});

test("every operation refuses another account's ids", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const note = await newNote(bob, { title: "Bob's" });
  const folder = await newFolder(bob, "Bob's folder");
  const trashedNote = await newNote(bob, { title: "Bob's bin" });
  await mustOk(bob.delete(`/api/notes/${trashedNote.id}`), 204);
  const trashedFolder = await newFolder(bob, "Bob's binned folder");
  await mustOk(bob.delete(`/api/note-folders/${trashedFolder.id}`), 204);
  const tag = await mustOk(bob.post("/api/note-tags", { name: "bobs" }));
  const mine = await newNote(ada, { title: "Ada's" });
  const myFolder = await newFolder(ada, "Ada's folder");
  const cases = [
    ["GET", `/api/notes/${note.id}`],
    ["PATCH", `/api/notes/${note.id}`, { version: 1, title: "taken" }],
    ["DELETE", `/api/notes/${note.id}`],
    ["POST", `/api/notes/${trashedNote.id}/restore`],
    ["DELETE", `/api/notes/${trashedNote.id}/purge`],
    ["GET", `/api/notes/${note.id}/backlinks`],
    ["GET", `/api/notes/${note.id}/links`],
    ["GET", `/api/notes/${note.id}/blocks`],
    ["GET", `/api/notes/children?folderId=${folder.id}`],
    ["GET", `/api/notes/children/expanded?folderId=${folder.id}`],
    ["POST", "/api/notes", { folderId: folder.id }],
    ["POST", "/api/notes", { templateId: note.id }],
    ["PATCH", `/api/notes/${mine.id}`, { version: mine.version, folderId: folder.id }],
    ["POST", "/api/note-folders", { name: "x", parentId: folder.id }],
    ["PATCH", `/api/note-folders/${folder.id}`, { name: "x" }],
    ["POST", `/api/note-folders/${folder.id}/move`, { parentId: null }],
    ["POST", `/api/note-folders/${myFolder.id}/move`, { parentId: folder.id }],
    ["DELETE", `/api/note-folders/${folder.id}`],
    ["POST", `/api/note-folders/${trashedFolder.id}/restore`],
    ["DELETE", `/api/note-folders/${trashedFolder.id}/purge`],
    ["PATCH", `/api/note-tags/${tag.id}`, { name: "mine" }],
    ["DELETE", `/api/note-tags/${tag.id}`],
  ];
  for (const [method, path, body] of cases) {
    const r = await ada.request(method, path, { body });
    assert.equal(r.status, 404, `${method} ${path}: ${r.text}`);
    assert.equal(r.json.code, "not_found");
  }
  // Bob's records are untouched, and Ada's empty-trash leaves his trash alone.
  await mustOk(ada.delete("/api/notes/trash"), 204);
  assert.equal((await mustOk(bob.get(`/api/notes/${note.id}`))).title, "Bob's");
  assert.equal((await walk(bob, "/api/notes/trash")).length, 1);
  assert.equal((await walk(bob, "/api/note-folders/trash")).length, 1);
  assert.equal((await tree(ada)).notes.length, 1);
  // Ada's tags do not include Bob's, and her cursor is no good for Bob.
  const page = await mustOk(ada.get("/api/notes/children?limit=1"));
  assert.equal((await bob.get(`/api/notes/children?limit=1&cursor=${encodeURIComponent(page.nextCursor)}`)).status, 422);
  assert.equal((await ada.get("/api/notes/not-a-uuid")).status, 404);
});

test("racing writes: one save per version wins, and parallel new folders all get names", async () => {
  const ada = await signedInClient(service);
  const note = await newNote(ada, { title: "Shared", body: "base\n" });
  const saves = await Promise.all(
    Array.from({ length: 6 }, (_, i) => ada.patch(`/api/notes/${note.id}`, { version: 1, body: `edit ${i}\n` })),
  );
  assert.deepEqual(saves.map((r) => r.status).sort(), [200, 409, 409, 409, 409, 409]);
  const winner = saves.find((r) => r.status === 200).json;
  assert.equal(winner.version, 2);
  for (const r of saves.filter((x) => x.status === 409)) assert.equal(r.json.currentVersion, 2);
  assert.equal((await mustOk(ada.get(`/api/notes/${note.id}`))).body, winner.body);

  const folders = await Promise.all(Array.from({ length: 6 }, () => ada.post("/api/note-folders", { name: "New folder" })));
  assert.deepEqual(folders.map((r) => r.status), [200, 200, 200, 200, 200, 200]);
  const names = folders.map((r) => r.json.name).sort();
  assert.equal(new Set(names).size, 6);
  assert.ok(names.includes("New folder") && names.includes("New folder 6"), names.join(", "));
});

test("deleting the account takes its notes, folders, tags and links with it", async () => {
  const ada = await signedInClient(service);
  const target = await newNote(ada, { title: "Target", tags: ["keep"] });
  const folder = await newFolder(ada, "Box");
  await newNote(ada, { folderId: folder.id, body: `@[${target.id}] target`, tags: ["keep", "more"] });
  await mustOk(ada.delete(`/api/note-folders/${folder.id}`), 204);
  await mustOk(ada.request("DELETE", "/api/account", { body: { confirmEmail: ada.email } }), 204);
  const again = await signInAgain(service, ada.email.toLowerCase());
  const t = await tree(again);
  assert.deepEqual(t.folders.map((f) => f.name), ["Templates"]);
  assert.deepEqual(t.notes, []);
  assert.deepEqual(await walk(again, "/api/note-tags"), []);
  assert.deepEqual(await mustOk(again.get("/api/notes/search?q=target")), []);
});
