// Small helpers for the notes API tests: create records and fail loudly
// when the service refuses, so that each test reads as its scenario.
import assert from "node:assert/strict";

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
