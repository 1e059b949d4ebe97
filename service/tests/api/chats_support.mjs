// Helpers for the chats tests: reading event streams the way the web client
// does (events split at blank lines, `data:` lines joined, JSON parsed).
import assert from "node:assert/strict";

export async function ok(promise, status = 200) {
  const r = await promise;
  assert.equal(r.status, status, r.text.slice(0, 300));
  return r.json;
}

export function parseEvents(text) {
  const events = [];
  for (const block of text.replace(/\r\n?/g, "\n").split("\n\n")) {
    const data = block
      .split("\n")
      .filter((l) => l.startsWith("data:"))
      .map((l) => l.slice(5).replace(/^ /, ""));
    if (data.length) events.push(JSON.parse(data.join("\n")));
  }
  return events;
}

// POSTs a stream request and reads it to its end.
export async function stream(client, path, body) {
  const r = await client.post(path, body);
  return { status: r.status, headers: r.headers, json: r.json, text: r.text, events: r.status === 200 ? parseEvents(r.text) : [] };
}

export async function send(client, body) {
  const r = await stream(client, "/api/chats/stream", body);
  assert.equal(r.status, 200, r.text.slice(0, 300));
  return r;
}

export const put = (client, path, body) => client.request("PUT", path, { body });

export const textOf = (m) => m.parts.filter((p) => p.type === "text").map((p) => p.text).join("");

// Starts one more service process with these arguments (the same data
// folder and database as another), for restarts and several processes.
import { spawn } from "node:child_process";
export async function spawnService(serviceBin, args, env = {}) {
  const child = spawn(serviceBin, args, { stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, ...env } });
  let output = "";
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`service did not start:\n${output}`)), 20000);
    child.stdout.on("data", (c) => {
      output += c;
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(output);
      if (m) { clearTimeout(timer); resolve(Number(m[1])); }
    });
    child.stderr.on("data", (c) => (output += c));
    child.on("exit", (code) => reject(new Error(`service exited with ${code}:\n${output}`)));
  });
  return {
    base: `http://127.0.0.1:${port}`,
    child,
    output: () => output,
    async stop(signal = "SIGTERM") {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill(signal);
      await new Promise((r) => child.on("exit", r));
    },
  };
}

// Polls the chat until `ready` holds for it.
export async function waitForChat(client, chatId, ready, tries = 200) {
  for (let i = 0; i < tries; i++) {
    const r = await client.get(`/api/chats/${chatId}`);
    if (r.status === 200 && ready(r.json)) return r.json;
    await new Promise((res) => setTimeout(res, 50));
  }
  throw new Error("the chat never got there");
}
