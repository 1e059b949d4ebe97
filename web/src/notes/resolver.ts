import type { Resolved } from "./types";

/**
 * Titles and trash state of linked notes that the tree does not hold. Unknown ids are collected
 * for 60 ms and asked for in chunks of 200; an id the service does not return is missing.
 */

export type LinkedNoteState =
  { kind: "live"; title: string } | { kind: "trashed"; title: string } | { kind: "missing" };

export const RESOLVE_BATCH_MS = 60;
export const RESOLVE_CHUNK = 200;

export function createResolver(
  resolve: (ids: string[]) => Promise<Resolved[]>,
  batchMs = RESOLVE_BATCH_MS,
) {
  const states = new Map<string, LinkedNoteState>();
  let queued = new Set<string>();
  const inFlight = new Set<string>();
  const listeners = new Set<() => void>();
  let generation = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const notify = () => listeners.forEach((l) => l());

  function schedule(): void {
    if (timer === undefined) timer = setTimeout(send, batchMs);
  }

  function send(): void {
    timer = undefined;
    const ids = [...queued];
    queued = new Set();
    const gen = generation;
    for (let i = 0; i < ids.length; i += RESOLVE_CHUNK) {
      const chunk = ids.slice(i, i + RESOLVE_CHUNK);
      chunk.forEach((id) => inFlight.add(id));
      resolve(chunk).then(
        (answer) => {
          if (gen !== generation) return;
          const byId = new Map(answer.map((r) => [r.id.toLowerCase(), r]));
          for (const id of chunk) {
            inFlight.delete(id);
            const r = byId.get(id);
            states.set(
              id,
              !r ? { kind: "missing" } : { kind: r.trashed ? "trashed" : "live", title: r.title },
            );
          }
          notify();
        },
        () => {
          if (gen !== generation) return;
          chunk.forEach((id) => inFlight.delete(id));
        },
      );
    }
  }

  return {
    /** The known state, or undefined while it is being asked for. */
    lookup(id: string): LinkedNoteState | undefined {
      const key = id.toLowerCase();
      const known = states.get(key);
      if (known) return known;
      if (!queued.has(key) && !inFlight.has(key)) {
        queued.add(key);
        schedule();
      }
      return undefined;
    },
    /** Asks again for every known and in-flight id; earlier answers are dropped. */
    invalidate(): void {
      generation++;
      for (const id of [...states.keys(), ...inFlight]) queued.add(id);
      inFlight.clear();
      if (queued.size > 0) schedule();
    },
    clear(): void {
      generation++;
      states.clear();
      inFlight.clear();
      queued.clear();
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
      notify();
    },
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export type LinkedNoteResolver = ReturnType<typeof createResolver>;
