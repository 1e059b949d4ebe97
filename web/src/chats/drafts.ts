import { readJson, writeJson } from "../lib/core/storage";

/** Drafts per chat id ("new" for a new chat), kept as one JSON object in browser storage. */
const KEY = "quorvantis:chat-drafts";

export interface Draft {
  text: string;
  files: { id: string; name: string }[];
}

/** Every well-shaped draft; a bare string reads as text without files, others are dropped. */
export function readDrafts(raw: unknown): Record<string, Draft> {
  const out: Record<string, Draft> = {};
  if (!raw || typeof raw !== "object" || Array.isArray(raw)) return out;
  for (const [chat, value] of Object.entries(raw as Record<string, unknown>)) {
    if (typeof value === "string") {
      if (value !== "") out[chat] = { text: value, files: [] };
      continue;
    }
    if (!value || typeof value !== "object") continue;
    const v = value as { text?: unknown; files?: unknown };
    if (typeof v.text !== "string" || (v.files !== undefined && !Array.isArray(v.files))) continue;
    const files = ((v.files as unknown[]) ?? []).filter(
      (f): f is Draft["files"][number] =>
        !!f &&
        typeof (f as Draft["files"][number]).id === "string" &&
        typeof (f as Draft["files"][number]).name === "string",
    );
    if (v.text !== "" || files.length) out[chat] = { text: v.text, files };
  }
  return out;
}

export function draftFor(chat: string): Draft {
  return readDrafts(readJson<unknown>(KEY, {}))[chat] ?? { text: "", files: [] };
}

/** Saves the chat's draft; an empty one is removed. */
export function saveDraft(chat: string, draft: Draft): void {
  const all = readDrafts(readJson<unknown>(KEY, {}));
  if (draft.text === "" && draft.files.length === 0) delete all[chat];
  else all[chat] = draft;
  writeJson(KEY, all);
}
