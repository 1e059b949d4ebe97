import { HISTORY_MAX, type History, type HistoryEntry } from "./types";

export const EMPTY_HISTORY: History = { entries: [], index: -1 };

/** The entry the history stands on, if any. */
export function currentEntry(h: History): HistoryEntry | undefined {
  return h.entries[h.index];
}

/**
 * Records a visit. The note already current only has its heading replaced (nothing changes
 * when the heading is the same); otherwise the forward entries are dropped, the entry is
 * appended and the oldest entries beyond the limit fall off.
 */
export function recordEntry(h: History, entry: HistoryEntry): History {
  const cur = currentEntry(h);
  if (cur && cur.noteId === entry.noteId) {
    if (cur.heading === entry.heading) return h;
    const entries = h.entries.slice();
    entries[h.index] = withHeading(entry.noteId, entry.heading);
    return { entries, index: h.index };
  }
  const entries = [...h.entries.slice(0, h.index + 1), withHeading(entry.noteId, entry.heading)];
  const drop = Math.max(0, entries.length - HISTORY_MAX);
  return { entries: entries.slice(drop), index: entries.length - 1 - drop };
}

function withHeading(noteId: string, heading: string | undefined): HistoryEntry {
  return heading === undefined ? { noteId } : { noteId, heading };
}

/** The history one step back (negative) or forward, or undefined at its end. */
export function stepHistory(h: History, step: number): History | undefined {
  const index = h.index + step;
  if (index < 0 || index >= h.entries.length || step === 0) return undefined;
  return { entries: h.entries, index };
}

/**
 * Removes the entries whose notes are gone, merging neighbours of the same note that the
 * removal brings together; the index stays on the entry it stood on, or the nearest one before.
 */
export function pruneHistory(h: History, alive: (noteId: string) => boolean): History {
  const entries: HistoryEntry[] = [];
  let index = -1;
  h.entries.forEach((e, i) => {
    if (alive(e.noteId)) {
      const last = entries[entries.length - 1];
      if (last && last.noteId === e.noteId) {
        if (i === h.index) entries[entries.length - 1] = e;
      } else entries.push(e);
    }
    if (i === h.index || (i < h.index && entries.length > 0)) index = entries.length - 1;
  });
  if (h.index >= 0 && entries.length > 0 && index < 0) index = 0;
  return { entries, index: entries.length === 0 ? -1 : Math.min(index, entries.length - 1) };
}
