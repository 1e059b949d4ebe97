import type { OwnWrite } from "./saving/autosave";
import type { Note } from "./types";

/**
 * The notes this client has seen lately, and the versions it wrote itself. A cached note is
 * replaced only by the same or a higher version, so a slow answer never rolls it back.
 */

class Lru<V> {
  private map = new Map<string, V>();
  constructor(private size: number) {}
  get(key: string): V | undefined {
    const v = this.map.get(key);
    if (v !== undefined) {
      this.map.delete(key);
      this.map.set(key, v);
    }
    return v;
  }
  set(key: string, value: V): void {
    this.map.delete(key);
    this.map.set(key, value);
    while (this.map.size > this.size) this.map.delete(this.map.keys().next().value as string);
  }
  clear(): void {
    this.map.clear();
  }
}

export const RECENT_NOTES_CACHED = 20;

export function createNoteCaches() {
  const notes = new Lru<Note>(RECENT_NOTES_CACHED);
  const bodyWrites = new Lru<number>(RECENT_NOTES_CACHED);
  const ownWrites = new Lru<OwnWrite>(RECENT_NOTES_CACHED);
  const key = (id: string) => id.toLowerCase();
  return {
    /** Keeps a note seen in any answer. */
    remember(note: Note): void {
      const have = notes.get(key(note.id));
      if (!have || note.version >= have.version) notes.set(key(note.id), note);
    },
    note: (id: string) => notes.get(key(id)),
    knownVersion: (id: string) => notes.get(key(id))?.version,
    /** An answer to this client's own write outside the editor (rename, move, link, replace). */
    rememberWrite(note: Note, carriedBody: boolean): void {
      this.remember(note);
      const have = ownWrites.get(key(note.id));
      if (!have || note.version >= have.version)
        ownWrites.set(key(note.id), { version: note.version, body: note.body });
      if (carriedBody) bodyWrites.set(key(note.id), note.version);
    },
    ownWrite: (id: string) => ownWrites.get(key(id)),
    bodyWrite: (id: string) => bodyWrites.get(key(id)),
    clear(): void {
      notes.clear();
      bodyWrites.clear();
      ownWrites.clear();
    },
  };
}

export type NoteCaches = ReturnType<typeof createNoteCaches>;
