import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { startService, signedInClient } from "./support.mjs";
import { ok, send, put, textOf } from "./chats_support.mjs";
import { startModelServer } from "./model_server.mjs";

// Each test scripts the model's rounds: round n (counted by the tool
// results already sent back) gets steps[n].
let rounds = [["ok"]];
let model;
let service;
before(async () => {
  model = await startModelServer((body) => {
    const done = body.messages.filter((m) => m.role === "assistant" && m.tool_calls).length;
    const steps = typeof rounds === "function" ? rounds(done, body) : rounds[done];
    return { steps: steps ?? ["Done."] };
  });
  service = await startService(["--assistant-url", model.url]);
});
after(async () => {
  await service?.stop();
  await model?.close();
});

// Runs one statement against the service's database (to age a request).
function sql(statement) {
  const url = service.args[service.args.indexOf("--database") + 1];
  if (url.startsWith("sqlite:")) execFileSync("sqlite3", [url.slice(7), statement]);
  else execFileSync("psql", [url, "-q", "-c", statement]);
}

const outputs = (events) => Object.fromEntries(
  events.filter((e) => e.type === "tool-output-available" || e.type === "tool-output-error")
    .map((e) => [e.toolCallId, e.output ?? e.errorText]));
const calls = (events) => events.filter((e) => e.type === "tool-input-available");

test("create_note makes a note the notes API shows; update_note needs the version it read", async () => {
  const ada = await signedInClient(service);
  rounds = [[{ tool: "create_note", args: { title: "Launch plan", body: "Step one" }, split: 5 }]];
  const r = await send(ada, { content: "Make a note" });
  const created = Object.values(outputs(r.events))[0];
  const note = await ok(ada.get(`/api/notes/${created.id}`));
  assert.deepEqual([note.title, note.body], ["Launch plan", "Step one"]);

  // Edited meanwhile: the tool's older version is refused.
  await ok(ada.patch(`/api/notes/${note.id}`, { version: note.version, body: "Edited by hand" }));
  rounds = [[{ tool: "update_note", args: { noteId: note.id, version: note.version, body: "Overwritten" } }],
    [{ tool: "update_note", args: { noteId: note.id, body: "No version" } }]];
  const u = await send(ada, { content: "Change it" });
  const errors = u.events.filter((e) => e.type === "tool-output-error");
  assert.equal(errors.length, 2);
  assert.match(errors[1].errorText, /version: Required/);
  assert.equal((await ok(ada.get(`/api/notes/${note.id}`))).body, "Edited by hand");
  // Another account's note is not found.
  const bob = await signedInClient(service);
  rounds = [[{ tool: "get_item", args: { kind: "note", id: note.id } }, { tool: "search_items", args: { query: "Launch" } }]];
  const b = await send(bob, { content: "Peek" });
  const out = Object.values(outputs(b.events));
  assert.match(out[0], /no longer exists/);
  assert.deepEqual(out[1].hits, []);
  rounds = [[{ tool: "search_items", args: { query: "Launch" } }]];
  const mine = Object.values(outputs((await send(ada, { content: "Find" })).events))[0];
  assert.deepEqual(mine.hits.map((h) => [h.kind, h.id]), [["note", note.id]]);
});

test("delete_note deletes only after confirm, once; cancel, expiry and a changed item keep it", async () => {
  const ada = await signedInClient(service);
  const notes = [];
  for (const title of ["Keep", "Go", "Old", "Changed"]) notes.push(await ok(ada.post("/api/notes", { title })));
  let release;
  const hold = new Promise((r) => (release = r));
  rounds = (n) => n === 0
    ? notes.map((x) => ({ tool: "delete_note", args: { noteId: x.id } }))
    : ["Asked.", { hold }];
  const pending = send(ada, { content: "Delete these" });
  // While the reply is still being written, answers wait.
  let chatId;
  for (let i = 0; i < 200 && !chatId; i++) {
    chatId = (await ok(ada.get("/api/chats"))).items[0]?.id;
    if (!chatId) await new Promise((r) => setTimeout(r, 20));
  }
  let chat;
  for (let i = 0; i < 200; i++) {
    chat = await ok(ada.get(`/api/chats/${chatId}`));
    if (chat.messages.at(-1).parts.filter((p) => p.toolName).length === 4) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  const requests = chat.messages.at(-1).parts.filter((p) => p.toolName).map((p) => p.output);
  assert.ok(requests.every((q) => q.status === "awaiting_confirmation"));
  assert.equal(requests[0].summary, "the note \u201cKeep\u201d");
  const answer = (q, confirm) => ada.post(`/api/chats/${chatId}/delete-requests/${q.confirmationId}`, { confirm });
  const early = await answer(requests[1], true);
  assert.equal(early.status, 409);
  assert.equal(early.json.detail, "Answer once the reply finishes.");
  release();
  await pending;
  assert.equal((await ok(ada.get(`/api/notes/${notes[1].id}`))).title, "Go");

  assert.deepEqual(await ok(answer(requests[0], false)), { status: "cancelled" });
  assert.deepEqual(await ok(answer(requests[1], true)), { status: "deleted" });
  assert.deepEqual(await ok(answer(requests[1], true)), { status: "deleted" });
  assert.deepEqual(await ok(answer(requests[0], true)), { status: "cancelled" });
  sql(`UPDATE chat_delete_requests SET expires_at = '2000-01-01T00:00:00.000Z' WHERE id = '${requests[2].confirmationId}'`);
  assert.deepEqual(await ok(answer(requests[2], true)), { status: "expired" });
  await ok(ada.patch(`/api/notes/${notes[3].id}`, { version: notes[3].version, body: "new" }));
  assert.deepEqual(await ok(answer(requests[3], true)), { status: "failed", error: "It changed after the assistant asked. Ask again." });

  assert.ok((await ok(ada.get(`/api/notes/${notes[1].id}`))).deletedAt);
  for (const i of [0, 2, 3]) assert.equal((await ok(ada.get(`/api/notes/${notes[i].id}`))).deletedAt, null);
  const trash = await ok(ada.get("/api/notes/trash"));
  assert.deepEqual(trash.items.map((n) => n.id), [notes[1].id]);
  // The stored outputs follow the answers.
  chat = await ok(ada.get(`/api/chats/${chatId}`));
  const stored = chat.messages.at(-1).parts.filter((p) => p.toolName).map((p) => p.output.status);
  assert.deepEqual(stored, ["cancelled", "deleted", "expired", "failed"]);
  // Another account's answer is not found.
  const bob = await signedInClient(service);
  assert.equal((await bob.post(`/api/chats/${chatId}/delete-requests/${requests[0].confirmationId}`, { confirm: true })).status, 404);
  assert.equal((await answer(requests[0], "yes")).status, 422);
});

test("flashcard tools create, list and (after confirm) delete cards", async () => {
  const ada = await signedInClient(service);
  rounds = [[{ tool: "create_card", args: { type: "true_false", front: "The sky is blue", boolAnswer: true } },
    { tool: "create_card", args: { type: "true_false", front: "" } }]];
  const r = await send(ada, { content: "Make cards" });
  const [created, refused] = Object.values(outputs(r.events));
  assert.equal(created.front, "The sky is blue");
  assert.match(refused, /front: Required/);
  assert.deepEqual((await ok(ada.get("/api/cards"))).items.map((c) => c.id), [created.id]);
  rounds = [[{ tool: "list_cards", args: { query: "sky" } }, { tool: "delete_card", args: { cardId: created.id } }]];
  const d = await send(ada, { content: "Delete it" });
  const [listed, request] = Object.values(outputs(d.events));
  assert.deepEqual(listed.map((c) => c.id), [created.id]);
  assert.equal(request.summary, "the card \u201cThe sky is blue\u201d");
  assert.equal((await ok(ada.get("/api/cards"))).items.length, 1);
  await ok(ada.post(`/api/chats/${d.events[0].chatId}/delete-requests/${request.confirmationId}`, { confirm: true }));
  assert.deepEqual((await ok(ada.get("/api/cards"))).items, []);
});
