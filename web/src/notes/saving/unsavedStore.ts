import { readKey, removeKey, writeKey } from "../../lib/core/storage";
import type { AutosaveSnapshot } from "./autosave";
import { SAVED_FIELDS, type FieldSet, type Note } from "../types";

/**
 * Unsaved edits kept on this device, one record per note under
 * "quorvantis:notes:unsaved:<id>", so a closed tab or a crash loses nothing. Writes are batched:
 * one timer for all notes, 400 ms after the first change, and written at once when the page hides.
 */

export const UNSAVED_PREFIX = "quorvantis:notes:unsaved:";
export const UNSAVED_WRITE_DELAY_MS = 400;

export interface UnsavedRecord {
  version: number;
  fields: FieldSet;
  base?: FieldSet;
}

export interface UnsavedBackend {
  read(key: string): string | null;
  /** Writes a value; false when it could not be stored (storage full). */
  write(key: string, value: string): boolean;
  remove(key: string): void;
}

/** The app's local storage wrapper; a write counts only when it reads back. */
export const localBackend: UnsavedBackend = {
  read: readKey,
  write(key, value) {
    writeKey(key, value);
    return readKey(key) === value;
  },
  remove: removeKey,
};

function cleanFields(raw: unknown): FieldSet | undefined {
  if (raw === null || typeof raw !== "object" || Array.isArray(raw)) return undefined;
  const r = raw as Record<string, unknown>;
  const out: FieldSet = {};
  if (typeof r.title === "string") out.title = r.title;
  if (typeof r.body === "string") out.body = r.body;
  const list = (v: unknown) =>
    Array.isArray(v) && v.every((x) => typeof x === "string") ? (v as string[]) : undefined;
  if (list(r.tags)) out.tags = list(r.tags);
  if (list(r.aliases)) out.aliases = list(r.aliases);
  return out;
}

export function parseUnsaved(text: string | null): UnsavedRecord | undefined {
  if (text === null) return undefined;
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (raw === null || typeof raw !== "object") return undefined;
  const r = raw as Record<string, unknown>;
  if (typeof r.version !== "number" || !Number.isFinite(r.version)) return undefined;
  const fields = cleanFields(r.fields);
  if (!fields) return undefined;
  const base = cleanFields(r.base);
  return base ? { version: r.version, fields, base } : { version: r.version, fields };
}

function sameValue(a: unknown, b: unknown): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

export type StoreHealth = "ok" | "without-base" | "failed";

export function createUnsavedStore(
  backend: UnsavedBackend = localBackend,
  delayMs = UNSAVED_WRITE_DELAY_MS,
) {
  const queued = new Map<string, UnsavedRecord | null>();
  const health = new Map<string, StoreHealth>();
  const healthListeners = new Set<(noteId: string, h: StoreHealth) => void>();
  let timer: ReturnType<typeof setTimeout> | undefined;

  function setHealth(noteId: string, h: StoreHealth): void {
    if (health.get(noteId) === h) return;
    health.set(noteId, h);
    healthListeners.forEach((l) => l(noteId, h));
  }

  function writeOne(noteId: string, record: UnsavedRecord | null): void {
    const key = UNSAVED_PREFIX + noteId;
    if (record === null) {
      backend.remove(key);
      setHealth(noteId, "ok");
      return;
    }
    if (backend.write(key, JSON.stringify(record))) return setHealth(noteId, "ok");
    // Storage is full: the edits matter more than the base they were made from.
    const { base: _base, ...slim } = record;
    if (backend.write(key, JSON.stringify(slim))) return setHealth(noteId, "without-base");
    setHealth(noteId, "failed");
  }

  function flush(): void {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    const batch = [...queued];
    queued.clear();
    for (const [noteId, record] of batch) writeOne(noteId, record);
  }

  function queue(noteId: string, record: UnsavedRecord | null): void {
    queued.set(noteId, record);
    if (timer === undefined) timer = setTimeout(flush, delayMs);
  }

  return {
    /** Follows one autosave's snapshots. */
    track(noteId: string, s: AutosaveSnapshot): void {
      const unsaved = s.unsaved;
      const keys = SAVED_FIELDS.filter((k) => unsaved[k] !== undefined);
      if (keys.length === 0) {
        if (s.status === "saved") queue(noteId, null);
        return;
      }
      const base: FieldSet = {};
      for (const k of keys)
        if (s.lastSaved[k] !== undefined) Object.assign(base, { [k]: s.lastSaved[k] });
      queue(noteId, { version: s.version, fields: { ...unsaved }, base });
    },
    read(noteId: string): UnsavedRecord | undefined {
      return parseUnsaved(backend.read(UNSAVED_PREFIX + noteId));
    },
    remove(noteId: string): void {
      queued.delete(noteId);
      backend.remove(UNSAVED_PREFIX + noteId);
    },
    /**
     * The stored edits that still differ from the note; a record left with nothing is deleted.
     */
    restorable(note: Note): UnsavedRecord | undefined {
      const record = this.read(note.id);
      if (!record) return undefined;
      const fields: FieldSet = {};
      for (const k of SAVED_FIELDS) {
        const v = record.fields[k];
        if (v !== undefined && !sameValue(v, note[k])) Object.assign(fields, { [k]: v });
      }
      if (SAVED_FIELDS.every((k) => fields[k] === undefined)) {
        this.remove(note.id);
        return undefined;
      }
      return { ...record, fields };
    },
    flush,
    health: (noteId: string): StoreHealth => health.get(noteId) ?? "ok",
    onHealth(listener: (noteId: string, h: StoreHealth) => void): () => void {
      healthListeners.add(listener);
      return () => healthListeners.delete(listener);
    },
  };
}

export type UnsavedStore = ReturnType<typeof createUnsavedStore>;
