// Helpers for the files tests: uploads through the addresses the service
// hands out, exactly as the web client performs them.
import { readdirSync, statSync } from "node:fs";
import { join } from "node:path";

// Starts an upload, PUTs the bytes with the listed headers, completes it.
export async function uploadFile(client, name, bytes, { folderId, contentType = "text/plain" } = {}) {
  const started = await startUpload(client, { name, size: bytes.length, contentType, folderId });
  const put = await putBytes(started.upload, bytes);
  if (put.status !== 200) throw new Error(`PUT answered ${put.status}: ${await put.text()}`);
  const done = await client.post(`/api/files/${started.file.id}/complete`);
  if (done.status !== 200) throw new Error(`complete answered ${done.status}: ${done.text}`);
  return done.json;
}

export async function startUpload(client, body) {
  const r = await client.post("/api/files/uploads", body);
  if (r.status !== 201) throw new Error(`uploads answered ${r.status}: ${r.text}`);
  return r.json;
}

export function putBytes(upload, bytes, { headers } = {}) {
  const h = headers ?? Object.fromEntries(upload.headers.map(({ name, value }) => [name, value]));
  return fetch(upload.url, { method: "PUT", headers: h, body: bytes });
}

export async function createFolder(client, name, parentId) {
  const r = await client.post("/api/files/folders", parentId ? { name, parentId } : { name });
  if (r.status !== 201) throw new Error(`folders answered ${r.status}: ${r.text}`);
  return r.json;
}

// Every entry of a folder listing, walking the pages.
export async function listAll(client, query = {}) {
  const items = [];
  let cursor;
  for (let i = 0; i < 100; i++) {
    const q = new URLSearchParams({ ...query, ...(cursor ? { cursor } : {}) });
    const r = await client.get(`/api/files?${q}`);
    if (r.status !== 200) throw new Error(`list answered ${r.status}: ${r.text}`);
    items.push(...r.json.items);
    cursor = r.json.nextCursor;
    if (!cursor) return items;
  }
  throw new Error("too many pages");
}

// The object files (bytes) the embedded store keeps under the data folder.
export function storedObjects(service) {
  const root = join(service.dataDir, "objects");
  const out = [];
  for (const dir of readdirSync(root)) {
    if (dir === "incoming") continue;
    for (const f of readdirSync(join(root, dir))) {
      if (!f.endsWith(".type")) out.push({ name: f, size: statSync(join(root, dir, f)).size });
    }
  }
  return out;
}

export function incomingFiles(service) {
  return readdirSync(join(service.dataDir, "objects", "incoming"));
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
