import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { startService, signedInClient } from "./support.mjs";
import { uploadFile } from "./files_support.mjs";
import { ok, send, stream, put, textOf } from "./chats_support.mjs";

const NO_PROVIDER =
  "No assistant is configured on this service. Its administrator can set one up with --assistant-url.";

let service;
before(async () => { service = await startService(); });
after(async () => { await service?.stop(); });

test("without a provider the question is kept and the reply says why none comes", async () => {
  const ada = await signedInClient(service);
  const long = "x".repeat(120);
  const r = await send(ada, { content: `  \n ${long}\nsecond line  `, settings: { cost: "cheap" } });
  assert.match(r.headers.get("content-type"), /^text\/event-stream/);
  assert.match(r.headers.get("cache-control"), /no-cache/);
  assert.deepEqual(r.events.map((e) => e.type), ["start", "error"]);
  const [start, error] = r.events;
  assert.equal(error.errorText, NO_PROVIDER);
  const chat = await ok(ada.get(`/api/chats/${start.chatId}`));
  assert.equal(chat.title, "x".repeat(80));
  assert.deepEqual(chat.settings, { cost: "cheap", speed: "normal", style: "general" });
  assert.equal(chat.activeLeafId, start.messageId);
  const [q, a] = chat.messages;
  assert.deepEqual([q.id, q.role, q.status, q.parentId, textOf(q)], [start.userMessageId, "user", "complete", null, `${long}\nsecond line`]);
  assert.deepEqual([a.id, a.role, a.status, a.parentId, a.error], [start.messageId, "assistant", "error", q.id, NO_PROVIDER]);
  const recents = await ok(ada.get("/api/chats"));
  assert.deepEqual(recents.items.map((c) => c.id), [chat.id]);
  assert.equal(recents.items[0].filed, false);
});

test("edits, retries, switching, pinning and forking shape the message tree", async () => {
  const ada = await signedInClient(service);
  const first = (await send(ada, { content: "one" })).events[0];
  const chatId = first.chatId;
  const second = (await send(ada, { content: "two", chatId, parentId: first.messageId })).events[0];
  // Edit the second question: a sibling under the first reply.
  const edited = (await send(ada, { content: "two, edited", chatId, parentId: first.messageId })).events[0];
  // Try the first reply again: a sibling under the first question.
  const retried = (await stream(ada, `/api/chats/${chatId}/messages/${first.messageId}/retry`)).events[0];
  assert.equal(retried.userMessageId, first.userMessageId);
  let chat = await ok(ada.get(`/api/chats/${chatId}`));
  assert.equal(chat.activeLeafId, retried.messageId);
  const parentOf = Object.fromEntries(chat.messages.map((m) => [m.id, m.parentId]));
  assert.equal(parentOf[retried.messageId], first.userMessageId);
  assert.equal(parentOf[edited.userMessageId], first.messageId);
  assert.equal(parentOf[second.userMessageId], first.messageId);

  // Back to the first reply: its newest branch is followed down to a leaf.
  await ok(put(ada, `/api/chats/${chatId}/active`, { messageId: first.messageId }), 204);
  chat = await ok(ada.get(`/api/chats/${chatId}`));
  assert.equal(chat.activeLeafId, edited.messageId);
  // A pinned version wins over the newest one, and clears its siblings' pins.
  await ok(put(ada, `/api/chats/${chatId}/messages/${edited.userMessageId}/preferred`), 204);
  await ok(put(ada, `/api/chats/${chatId}/messages/${second.userMessageId}/preferred`), 204);
  await ok(put(ada, `/api/chats/${chatId}/active`, { messageId: first.userMessageId }), 204);
  chat = await ok(ada.get(`/api/chats/${chatId}`));
  const byId = Object.fromEntries(chat.messages.map((m) => [m.id, m]));
  assert.equal(byId[second.userMessageId].preferred, true);
  assert.equal(byId[edited.userMessageId].preferred, false);
  // Under the first question the newest reply (the retry) is a leaf of its own.
  assert.equal(chat.activeLeafId, retried.messageId);
  await ok(put(ada, `/api/chats/${chatId}/active`, { messageId: first.messageId }), 204);
  assert.equal((await ok(ada.get(`/api/chats/${chatId}`))).activeLeafId, second.messageId);

  // Fork at the second reply: the root-to-message path, copied.
  const fork = await ok(ada.post(`/api/chats/${chatId}/fork`, { messageId: second.messageId }));
  assert.notEqual(fork.id, chatId);
  assert.deepEqual(fork.messages.map(textOf), ["one", "", "two", ""]);
  assert.deepEqual(fork.messages.map((m) => m.role), ["user", "assistant", "user", "assistant"]);
  assert.equal(fork.activeLeafId, fork.messages[3].id);
  assert.ok(fork.messages.every((m, i) => m.parentId === (i ? fork.messages[i - 1].id : null)));
  // Without a message: the active path.
  await ok(put(ada, `/api/chats/${chatId}/active`, { messageId: retried.messageId }), 204);
  const fork2 = await ok(ada.post(`/api/chats/${chatId}/fork`, {}));
  assert.deepEqual(fork2.messages.map((m) => m.role), ["user", "assistant"]);
  // A new root question is a sibling of the first one.
  const root2 = (await send(ada, { content: "again", chatId })).events[0];
  chat = await ok(ada.get(`/api/chats/${chatId}`));
  assert.equal(chat.messages.find((m) => m.id === root2.userMessageId).parentId, null);
});

test("what is sent is checked, and ids of another account are not found", async () => {
  const ada = await signedInClient(service);
  const bob = await signedInClient(service);
  const ref = () => `[@N](quorvantis:note/${randomUUID()}) `;
  const cases = [
    [{ content: "   " }, "content", "Required"],
    [{}, "content", "Required"],
    [{ content: "x".repeat(100001) }, "content", "Must be at most 100000 characters"],
    [{ content: ref().repeat(21) }, "content", "A message can reference at most 20 items."],
    [{ content: "x", fileIds: Array.from({ length: 11 }, () => randomUUID()) }, "fileIds", "Attach at most 10 files per message."],
    [{ content: "x", settings: { cost: "free" } }, "settings/cost", "Choose cheap, fair or expensive"],
    [{ content: "x", settings: { style: 3 } }, "settings/style", "Choose creative, general or technical"],
  ];
  for (const [body, field, message] of cases) {
    const r = await stream(ada, "/api/chats/stream", body);
    assert.equal(r.status, 422, `${field}: ${r.text.slice(0, 200)}`);
    assert.ok(r.json.errors.some((e) => e.field === field && e.message === message), `${field}: ${JSON.stringify(r.json.errors)}`);
  }
  // 100,000 code points fit, and 20 references.
  await send(ada, { content: "\u{1F600}".repeat(100000) });
  await send(ada, { content: ref().repeat(20) });

  const mine = (await send(ada, { content: "mine" })).events[0];
  const theirs = (await send(bob, { content: "theirs" })).events[0];
  const file = await uploadFile(bob, "b.txt", Buffer.from("bob"));
  const notFound = [
    () => bob.get(`/api/chats/${mine.chatId}`),
    () => bob.patch(`/api/chats/${mine.chatId}`, { title: "x" }),
    () => bob.delete(`/api/chats/${mine.chatId}`),
    () => put(bob, `/api/chats/${mine.chatId}/settings`, { cost: "cheap" }),
    () => put(bob, `/api/chats/${mine.chatId}/active`, { messageId: mine.messageId }),
    () => put(ada, `/api/chats/${mine.chatId}/active`, { messageId: theirs.messageId }),
    () => put(bob, `/api/chats/${mine.chatId}/messages/${mine.messageId}/preferred`),
    () => ada.post(`/api/chats/${mine.chatId}/fork`, { messageId: theirs.messageId }),
    () => bob.post(`/api/chats/${mine.chatId}/stop`),
    () => bob.post(`/api/chats/${mine.chatId}/restore`),
    () => bob.post(`/api/chats/${mine.chatId}/delete-requests/${randomUUID()}`, { confirm: true }),
    () => stream(bob, "/api/chats/stream", { content: "x", chatId: mine.chatId }),
    () => stream(ada, "/api/chats/stream", { content: "x", chatId: mine.chatId, parentId: theirs.messageId }),
    () => stream(ada, "/api/chats/stream", { content: "x", fileIds: [file.id] }),
    () => stream(bob, `/api/chats/${mine.chatId}/messages/${mine.messageId}/retry`),
    () => ada.get("/api/chats/not-an-id"),
  ];
  for (const call of notFound) {
    const r = await call();
    assert.equal(r.status, 404, r.text?.slice(0, 200));
  }
  // Bob's own file is his to attach; it shows on the message.
  const withFile = (await send(bob, { content: "see file", chatId: theirs.chatId, parentId: theirs.messageId, fileIds: [file.id] })).events[0];
  const chat = await ok(bob.get(`/api/chats/${theirs.chatId}`));
  const q = chat.messages.find((m) => m.id === withFile.userMessageId);
  assert.deepEqual(q.files.map((f) => [f.id, f.name, f.size]), [[file.id, "b.txt", 3]]);
  // A retry answers only replies that follow a question.
  const r = await stream(bob, `/api/chats/${theirs.chatId}/messages/${theirs.userMessageId}/retry`);
  assert.equal(r.status, 422);
  assert.deepEqual((await ok(bob.get("/api/chats"))).items.map((c) => c.id), [theirs.chatId]);
});

test("rename and settings are checked and kept", async () => {
  const ada = await signedInClient(service);
  const { chatId } = (await send(ada, { content: "hello" })).events[0];
  assert.equal((await ok(ada.patch(`/api/chats/${chatId}`, { title: "  Plans  " }))).title, "Plans");
  for (const [body, status] of [[{ title: " " }, 422], [{ title: "x".repeat(101) }, 422], [{}, 422]]) {
    assert.equal((await ada.patch(`/api/chats/${chatId}`, body)).status, status);
  }
  const s = await ok(put(ada, `/api/chats/${chatId}/settings`, { speed: "fast", style: "technical" }));
  assert.deepEqual(s.settings, { cost: "fair", speed: "fast", style: "technical" });
  assert.equal((await put(ada, `/api/chats/${chatId}/settings`, { speed: "warp" })).status, 422);
  // Named once: a later question leaves the title alone.
  await send(ada, { content: "later", chatId });
  assert.equal((await ok(ada.get(`/api/chats/${chatId}`))).title, "Plans");
});

test("folders hold filed chats in tree order; cycles are refused; deleting returns chats to Recents", async () => {
  const ada = await signedInClient(service);
  const chat = async (content) => (await send(ada, { content })).events[0].chatId;
  const [c1, c2, c3] = [await chat("c1"), await chat("c2"), await chat("c3")];
  const top = await ok(ada.post("/api/chats/folders", { name: " Work " }));
  assert.equal(top.name, "Work");
  const inner = await ok(ada.post("/api/chats/folders", { name: "Inner", parentId: top.id }));
  const deep = await ok(ada.post("/api/chats/folders", { name: "Deep", parentId: inner.id }));
  const move = (body) => ok(ada.post("/api/chats/move", body), 204);
  await move({ kind: "chat", id: c1, destination: "tree", parentId: inner.id, index: 0 });
  await move({ kind: "chat", id: c2, destination: "tree", parentId: top.id, index: 0 });
  await move({ kind: "chat", id: c3, destination: "tree", index: 5 });
  // Work: [c2, Inner: [Deep, c1]] then c3 at the top level.
  let tree = await ok(ada.get("/api/chats?filed=true"));
  assert.deepEqual(tree.items.map((c) => c.id), [c2, c1, c3]);
  assert.deepEqual(tree.items.map((c) => c.folderId), [top.id, inner.id, null]);
  assert.ok(tree.items.every((c) => c.filed));
  assert.deepEqual((await ok(ada.get("/api/chats"))).items, []);

  // A folder inside itself or its own subfolder would cut off its subtree.
  for (const parentId of [top.id, deep.id]) {
    const r = await ada.post("/api/chats/move", { kind: "folder", id: top.id, destination: "tree", parentId, index: 0 });
    assert.equal(r.status, 422, r.text);
    assert.equal(r.json.errors[0].field, "parentId");
  }
  // Moving Inner to the top, before Work.
  await move({ kind: "folder", id: inner.id, destination: "tree", index: 0 });
  const folders = await ok(ada.get("/api/chats/folders"));
  const f = Object.fromEntries(folders.items.map((x) => [x.id, x]));
  assert.equal(f[inner.id].parentId, null);
  assert.ok(f[inner.id].position < f[top.id].position);
  tree = await ok(ada.get("/api/chats?filed=true"));
  assert.deepEqual(tree.items.map((c) => c.id), [c1, c2, c3]);
  assert.equal((await ok(ada.patch(`/api/chats/folders/${deep.id}`, { name: "Deeper" }))).name, "Deeper");
  assert.equal((await ada.patch(`/api/chats/folders/${deep.id}`, { name: "" })).status, 422);

  // Unfiling.
  await move({ kind: "chat", id: c3, destination: "recents", index: 0 });
  assert.deepEqual((await ok(ada.get("/api/chats"))).items.map((c) => c.id), [c3]);
  // Deleting Inner deletes Deep too; its chats return to Recents.
  await ok(ada.delete(`/api/chats/folders/${inner.id}`), 204);
  assert.deepEqual((await ok(ada.get("/api/chats/folders"))).items.map((x) => x.id), [top.id]);
  assert.deepEqual(new Set((await ok(ada.get("/api/chats"))).items.map((c) => c.id)), new Set([c1, c3]));
  const bob = await signedInClient(service);
  assert.equal((await bob.post("/api/chats/folders", { name: "x", parentId: top.id })).status, 404);
  assert.equal((await bob.post("/api/chats/move", { kind: "chat", id: c1, destination: "tree", index: 0 })).status, 404);
  assert.equal((await bob.delete(`/api/chats/folders/${top.id}`)).status, 404);
});

test("trash: restore to the folder while it exists, purge only trashed chats, empty trash", async () => {
  const ada = await signedInClient(service);
  const chat = async (content) => (await send(ada, { content })).events[0].chatId;
  const [c1, c2, c3] = [await chat("c1"), await chat("c2"), await chat("c3")];
  const folder = await ok(ada.post("/api/chats/folders", { name: "Kept" }));
  const gone = await ok(ada.post("/api/chats/folders", { name: "Gone" }));
  await ok(ada.post("/api/chats/move", { kind: "chat", id: c1, destination: "tree", parentId: folder.id, index: 0 }), 204);
  await ok(ada.post("/api/chats/move", { kind: "chat", id: c2, destination: "tree", parentId: gone.id, index: 0 }), 204);
  assert.equal((await ada.delete(`/api/chats/${c1}/purge`)).status, 404);
  for (const id of [c1, c2, c3]) await ok(ada.delete(`/api/chats/${id}`), 204);
  assert.equal((await ada.get(`/api/chats/${c1}`)).status, 404);
  const trash = await ok(ada.get("/api/chats/trash"));
  assert.deepEqual(trash.items.map((c) => c.id), [c3, c2, c1]);
  await ok(ada.delete(`/api/chats/folders/${gone.id}`), 204);
  const r1 = await ok(ada.post(`/api/chats/${c1}/restore`));
  assert.deepEqual([r1.filed, r1.folderId], [true, folder.id]);
  const r2 = await ok(ada.post(`/api/chats/${c2}/restore`));
  assert.deepEqual([r2.filed, r2.folderId], [false, null]);
  assert.equal((await ada.post(`/api/chats/${c2}/restore`)).status, 404);
  await ok(ada.delete(`/api/chats/${c3}/purge`), 204);
  assert.equal((await ada.post(`/api/chats/${c3}/restore`)).status, 404);
  await ok(ada.delete(`/api/chats/${c2}`), 204);
  await ok(ada.delete("/api/chats/trash"), 204);
  assert.deepEqual((await ok(ada.get("/api/chats/trash"))).items, []);
  assert.deepEqual((await ok(ada.get("/api/chats?filed=true"))).items.map((c) => c.id), [c1]);
});

test("Recents come newest first in pages of 50", async () => {
  const ada = await signedInClient(service);
  const ids = [];
  for (let i = 0; i < 53; i++) ids.push((await send(ada, { content: `q${i}` })).events[0].chatId);
  const first = await ok(ada.get("/api/chats"));
  assert.equal(first.items.length, 50);
  const second = await ok(ada.get(`/api/chats?cursor=${encodeURIComponent(first.nextCursor)}`));
  assert.equal(second.nextCursor, null);
  assert.deepEqual([...first.items, ...second.items].map((c) => c.id), ids.reverse());
  const bob = await signedInClient(service);
  assert.equal((await bob.get(`/api/chats?cursor=${encodeURIComponent(first.nextCursor)}`)).status, 422);
});
