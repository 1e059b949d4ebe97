import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";
import { startService, signedInClient, Client } from "./support.mjs";
import { ok, send, stream, parseEvents, textOf, spawnService, waitForChat } from "./chats_support.mjs";
import { startModelServer } from "./model_server.mjs";

const UNAVAILABLE = "The assistant is unavailable right now. Try again in a moment.";

// Each test sets what the model server answers next.
let script = () => ({ steps: ["ok"] });
let model;
let service;
before(async () => {
  model = await startModelServer((body, n) => script(body, n));
  process.env.QV_ASSISTANT_KEY = "test-key-123";
  service = await startService(["--assistant-url", model.url, "--assistant-model", "scripted"]);
});
after(async () => {
  await service?.stop();
  await model?.close();
});

function held() {
  let release;
  const hold = new Promise((r) => (release = r));
  return { hold, release };
}

// Starts a stream request and reads its events as they come.
function openStream(client, path, body) {
  const headers = { "content-type": "application/json", cookie: [...client.cookies].map(([k, v]) => `${k}=${v}`).join("; ") };
  const controller = new AbortController();
  const done = fetch(client.service.base + path, { method: "POST", headers, body: JSON.stringify(body), signal: controller.signal })
    .then(async (res) => ({ status: res.status, events: parseEvents(await res.text()) }));
  return { done, abort: () => controller.abort() };
}

test("a reply is streamed, stored whole, and the model is sent the path with the key", async () => {
  const ada = await signedInClient(service);
  script = () => ({ steps: ["Hel", "lo w", "\u00f6rld \u{1F600}"] });
  const first = model.requests.length;
  const r = await send(ada, { content: "Say hello\nplease" });
  const types = r.events.map((e) => e.type);
  assert.deepEqual(types, ["start", "text-start", "text-delta", "text-delta", "text-delta", "text-end", "finish"]);
  assert.equal(r.events.filter((e) => e.type === "text-delta").map((e) => e.delta).join(""), "Hello w\u00f6rld \u{1F600}");
  assert.equal(r.events.at(-1).status, "complete");
  const { chatId, messageId } = r.events[0];
  const chat = await ok(ada.get(`/api/chats/${chatId}`));
  assert.equal(chat.title, "Say hello");
  const reply = chat.messages.find((m) => m.id === messageId);
  assert.deepEqual([reply.status, textOf(reply)], ["complete", "Hello w\u00f6rld \u{1F600}"]);
  const sent = model.requests[first];
  assert.equal(sent.headers.authorization, "Bearer test-key-123");
  assert.equal(sent.body.stream, true);
  assert.equal(sent.body.model, "scripted");
  assert.equal(sent.body.messages[0].role, "system");
  assert.match(sent.body.messages[0].content, /Europe\/Berlin/);
  assert.deepEqual(sent.body.messages.slice(1), [{ role: "user", content: "Say hello\nplease" }]);
  assert.ok(sent.body.tools.some((t) => t.function.name === "get_current_time"));
  // The key never reaches the log.
  assert.ok(!service.output().includes("test-key-123"));

  // A follow-up sends the whole path.
  script = () => ({ steps: ["Again"] });
  await send(ada, { content: "More", chatId, parentId: messageId });
  assert.deepEqual(model.requests.at(-1).body.messages.slice(1).map((m) => [m.role, m.content]), [
    ["user", "Say hello\nplease"], ["assistant", "Hello w\u00f6rld \u{1F600}"], ["user", "More"],
  ]);
});

test("a tool call in fragments runs, and its result goes back to the model", async () => {
  const ada = await signedInClient(service);
  script = (body) =>
    body.messages.at(-1).role === "tool"
      ? { steps: ["It is late."] }
      : { steps: ["Checking.", { tool: "get_current_time", args: { detail: "full" }, split: 4 }, { tool: "no_such_tool", args: {} }] };
  const r = await send(ada, { content: "What time is it?" });
  const types = r.events.map((e) => e.type);
  assert.deepEqual(types.filter((t) => t.startsWith("tool")), ["tool-input-available", "tool-output-available", "tool-input-available", "tool-output-error"]);
  const input = r.events.find((e) => e.type === "tool-input-available");
  assert.deepEqual([input.toolName, input.input], ["get_current_time", { detail: "full" }]);
  const output = r.events.find((e) => e.type === "tool-output-available").output;
  assert.equal(output.timeZone, "Europe/Berlin");
  assert.equal(r.events.at(-1).status, "complete");
  const back = model.requests.at(-1).body.messages;
  assert.equal(back.at(-3).tool_calls.length, 2);
  assert.equal(JSON.parse(back.at(-2).content).timeZone, "Europe/Berlin");
  const chat = await ok(ada.get(`/api/chats/${r.events[0].chatId}`));
  const reply = chat.messages.at(-1);
  assert.deepEqual(reply.parts.map((p) => p.type ?? p.toolName), ["text", "get_current_time", "no_such_tool", "text"]);
  assert.equal(reply.parts[2].isError, true);
});

test("a provider failure keeps the question; a dropped provider keeps what arrived", async () => {
  const ada = await signedInClient(service);
  script = () => ({ status: 500 });
  const r = await send(ada, { content: "Fail please" });
  assert.deepEqual(r.events.map((e) => e.type), ["start", "error"]);
  assert.equal(r.events[1].errorText, UNAVAILABLE);
  let chat = await ok(ada.get(`/api/chats/${r.events[0].chatId}`));
  assert.deepEqual(chat.messages.map((m) => [m.role, m.status]), [["user", "complete"], ["assistant", "error"]]);
  assert.equal(chat.messages[1].error, UNAVAILABLE);
  script = () => ({ status: 429 });
  assert.equal((await stream(ada, `/api/chats/${chat.id}/messages/${chat.messages[1].id}/retry`)).events.at(-1).errorText, UNAVAILABLE);

  script = () => ({ steps: ["Half a rep", { drop: true }] });
  const d = await send(ada, { content: "Drop" });
  assert.equal(d.events.at(-1).type, "error");
  chat = await ok(ada.get(`/api/chats/${d.events[0].chatId}`));
  assert.equal(textOf(chat.messages[1]), "Half a rep");
  assert.equal(chat.messages[1].status, "error");
});

test("one reply per chat, two per account; stop keeps the text as cancelled", async () => {
  const ada = await signedInClient(service);
  const gates = [held(), held()];
  let calls = 0;
  script = () => ({ steps: ["Partial text", { hold: gates[calls++ % 2].hold }, "never sent"] });
  const s1 = openStream(ada, "/api/chats/stream", { content: "Long one" });
  const chat1 = await waitForChat(ada, await firstChatId(ada), (c) => textOf(c.messages.at(-1) ?? { parts: [] }) === "Partial text");
  assert.equal(chat1.messages.at(-1).status, "streaming");
  // The same chat is busy; a second chat may stream; a third may not.
  const busy = await stream(ada, "/api/chats/stream", { content: "x", chatId: chat1.id, parentId: chat1.messages.at(-1).id });
  assert.equal(busy.status, 409);
  assert.equal(busy.json.detail, "A reply is already being written in this chat.");
  const s2 = openStream(ada, "/api/chats/stream", { content: "Second" });
  for (let i = 0; i < 100 && calls < 2; i++) await new Promise((r) => setTimeout(r, 20));
  const third = await stream(ada, "/api/chats/stream", { content: "Third" });
  assert.equal(third.status, 429);
  const bob = await signedInClient(service);
  script = () => ({ steps: ["for bob"] });
  await send(bob, { content: "Bob is not held up" });

  await ok(ada.post(`/api/chats/${chat1.id}/stop`), 204);
  const r1 = await s1.done;
  assert.deepEqual(r1.events.at(-1), { type: "finish", status: "cancelled" });
  const stopped = await ok(ada.get(`/api/chats/${chat1.id}`));
  assert.deepEqual([stopped.messages.at(-1).status, textOf(stopped.messages.at(-1))], ["cancelled", "Partial text"]);
  gates[0].release();
  gates[1].release();
  assert.equal((await s2.done).events.at(-1).status, "complete");
});

async function firstChatId(client) {
  for (let i = 0; i < 200; i++) {
    const r = await client.get("/api/chats");
    if (r.json?.items?.length) return r.json.items[0].id;
    await new Promise((res) => setTimeout(res, 25));
  }
  throw new Error("no chat");
}

test("the reply outlives its connection, and a restart after kill -9 marks it error", async () => {
  const own = await startService(["--assistant-url", model.url]);
  const extra = [];
  let killed = false;
  try {
    const ada = await signedInClient(own);
    const gate = held();
    script = () => ({ steps: ["Before the cut", { hold: gate.hold }, " and after"] });
    const s = openStream(ada, "/api/chats/stream", { content: "Outlive" });
    const chatId = await firstChatId(ada);
    await waitForChat(ada, chatId, (c) => textOf(c.messages.at(-1)) === "Before the cut");
    s.abort();
    await s.done.catch(() => {});
    gate.release();
    const done = await waitForChat(ada, chatId, (c) => c.messages.at(-1).status !== "streaming");
    assert.deepEqual([done.messages.at(-1).status, textOf(done.messages.at(-1))], ["complete", "Before the cut and after"]);

    // Killed mid-reply: the next start finds the reply and ends it.
    const gate2 = held();
    script = () => ({ steps: ["Cut", { hold: gate2.hold }] });
    const s2 = openStream(ada, "/api/chats/stream", { content: "Killed", chatId, parentId: done.messages.at(-1).id });
    await waitForChat(ada, chatId, (c) => textOf(c.messages.at(-1)) === "Cut");
    const pid = Number(execFileSync("pgrep", ["-f", "--", `--data-dir ${own.dataDir}`]).toString().trim().split("\n")[0]);
    process.kill(pid, "SIGKILL");
    killed = true;
    await s2.done.catch(() => {});
    gate2.release();
    const again = await spawnService(process.env.QV_SERVICE_BIN, own.args);
    extra.push(again);
    const client = Object.assign(new Client({ base: again.base }), { cookies: ada.cookies });
    // On PostgreSQL another process may still own it: only a stopped heartbeat
    // (10 s) gives it away.
    const after = await waitForChat(client, chatId, (c) => c.messages.at(-1).status !== "streaming", 600);
    assert.equal(after.messages.at(-1).status, "error");
    assert.equal(textOf(after.messages.at(-1)), "Cut");
    assert.equal(after.messages.at(-1).error, "The reply stopped before it finished. Your message is kept: retry it.");
  } finally {
    for (const e of extra) await e.stop();
    // A killed child never reports an exit code, which stop() waits for.
    if (killed) rmSync(own.dataDir, { recursive: true, force: true });
    else await own.stop();
  }
});
