// Small helpers for the notes API tests: create records and fail loudly
// when the service refuses, so that each test reads as its scenario.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { Client, tokenOf } from "./support.mjs";

export async function mustOk(promise, status = 200) {
  const r = await promise;
  assert.equal(r.status, status, `${r.status}: ${r.text}`);
  return r.json;
}

export const newNote = (client, body = {}) => mustOk(client.post("/api/notes", body));
export const newFolder = (client, name = "New folder", parentId = null) =>
  mustOk(client.post("/api/note-folders", { name, parentId }));
export const patchNote = (client, note, body) =>
  mustOk(client.patch(`/api/notes/${note.id}`, { version: note.version, ...body }));

// Every item of a paged list, walking nextCursor.
export async function walk(client, path) {
  const items = [];
  let cursor = null;
  for (let i = 0; i < 100; i++) {
    const sep = path.includes("?") ? "&" : "?";
    const page = await mustOk(client.get(cursor ? `${path}${sep}cursor=${encodeURIComponent(cursor)}` : path));
    items.push(...page.items);
    if (!page.nextCursor) return items;
    assert.notEqual(page.nextCursor, cursor);
    cursor = page.nextCursor;
  }
  throw new Error("too many pages");
}

export async function tree(client) {
  return mustOk(client.get("/api/notes/tree"));
}

// Signs in a fresh browser as an address that has signed in before: waits for
// an e-mail that was not in the outbox yet, so the old (used) link is never taken.
export async function signInAgain(service, email) {
  const seen = new Set(existsSync(service.outbox) ? readdirSync(service.outbox) : []);
  const browser = new Client(service);
  await mustOk(browser.post("/api/iam/magic-link", { email }), 204);
  for (let i = 0; i < 200; i++) {
    for (const f of existsSync(service.outbox) ? readdirSync(service.outbox) : []) {
      if (seen.has(f) || !f.endsWith(".eml")) continue;
      const text = readFileSync(join(service.outbox, f), "utf8");
      const m = /(http:\/\/\S+\/iam\/verify\?token=[A-Za-z0-9_-]+)/.exec(text);
      if (!text.includes(`\r\nTo: ${email}\r\n`) || !m) continue;
      await mustOk(browser.post("/api/iam/verify", { token: tokenOf(m[1]) }));
      return browser;
    }
    await new Promise((r) => setTimeout(r, 25));
  }
  throw new Error(`no new sign-in e-mail for ${email}`);
}
