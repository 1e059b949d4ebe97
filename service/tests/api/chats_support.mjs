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
