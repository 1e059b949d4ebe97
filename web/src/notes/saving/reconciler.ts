import type { NoteAutosave } from "./autosave";
import { mergeText, type TextChange } from "./merge";
import type { Note } from "../types";

/**
 * Merges newer versions of a note from the service into the unsaved edits of this client. A
 * merge that collides leaves the autosave in conflict for the user to settle.
 */

/** The live editor text, as the reconciler reads and changes it. */
export interface EditorTarget {
  text(): string;
  /** Applies changes that came from elsewhere: one change, kept out of the undo history. */
  applyRemote(changes: readonly TextChange[]): void;
  /** Replaces the first occurrence; false when the text is not there. */
  replaceFirst(oldText: string, newText: string): boolean;
}

export interface ReconcilerOptions {
  autosave: NoteAutosave;
  fetchLatest: () => Promise<Note>;
  editor: () => EditorTarget | undefined;
  /** A newer note was merged: title, tags and aliases shown follow it. */
  onMerged: (note: Note) => void;
  /** Waits before each fetch after a conflict. */
  fetchDelaysMs?: readonly number[];
}

export const CONFLICT_FETCH_DELAYS_MS = [0, 1000, 3000] as const;

function sameList(a: readonly string[] | undefined, b: readonly string[] | undefined): boolean {
  return JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
}

export function createReconciler(o: ReconcilerOptions) {
  const { autosave } = o;
  const delays = o.fetchDelaysMs ?? CONFLICT_FETCH_DELAYS_MS;
  let received: Note | undefined;
  let scheduled = false;
  let waiting: (() => void) | undefined;
  let fetchRun = 0;

  function schedule(): void {
    if (scheduled) return;
    scheduled = true;
    queueMicrotask(() => {
      scheduled = false;
      settle();
    });
  }

  /** Waits for the next snapshot, when a save finished or composing ended. */
  function waitForSnapshot(): void {
    if (waiting) return;
    waiting = autosave.subscribe(() => {
      if (autosave.isSending() || autosave.isComposing()) return;
      waiting?.();
      waiting = undefined;
      schedule();
    });
  }

  function fieldCollides(
    mine: readonly string[] | string | undefined,
    saved: readonly string[] | string | undefined,
    theirs: readonly string[] | string,
  ): boolean {
    if (mine === undefined) return false;
    const eq = (a: unknown, b: unknown) =>
      typeof a === "string" || typeof b === "string"
        ? a === b
        : sameList(a as string[] | undefined, b as string[] | undefined);
    if (eq(mine, saved)) return false;
    return !eq(theirs, mine) && !eq(theirs, saved);
  }

  function settle(): void {
    const note = received;
    if (!note) return;
    if (autosave.isSending() || autosave.isComposing()) return waitForSnapshot();
    const s = autosave.snapshot();
    received = undefined;
    if (note.version === s.version && note.body === s.lastSaved.body) return;
    if (note.version < (s.conflictVersion ?? s.version)) return;

    const editor = o.editor();
    const mine = editor?.text() ?? s.unsaved.body ?? s.lastSaved.body ?? note.body;
    const base = s.lastSaved.body ?? (s.unsaved.body === undefined ? mine : undefined);
    const theirs = note.body ?? mine;
    const merged =
      base !== undefined
        ? mergeText(base, theirs, mine)
        : theirs === mine
          ? ({ kind: "merged", text: mine, changes: [] } as const)
          : ({ kind: "deferred" } as const);
    if (merged.kind === "deferred") {
      autosave.holdConflict(note.version, note);
      return;
    }

    const fieldsCollide =
      fieldCollides(s.unsaved.title, s.lastSaved.title, note.title) ||
      fieldCollides(s.unsaved.tags, s.lastSaved.tags, note.tags) ||
      fieldCollides(s.unsaved.aliases, s.lastSaved.aliases, note.aliases);

    o.onMerged(note);
    if (editor && merged.changes.length > 0) editor.applyRemote(merged.changes);
    autosave.rebase(note, merged.text === theirs ? undefined : merged.text);
    if (fieldsCollide) autosave.holdConflict(note.version, note);
  }

  async function fetchAfterConflict(): Promise<void> {
    const run = ++fetchRun;
    for (const wait of delays) {
      if (wait > 0) await new Promise((r) => setTimeout(r, wait));
      if (run !== fetchRun) return;
      const target = autosave.snapshot().conflictVersion;
      if (target === undefined) return;
      try {
        const note = await o.fetchLatest();
        if (run !== fetchRun) return;
        if (note.version >= target) {
          reconciler.receive(note);
          return;
        }
      } catch {
        /* tried again after the next wait */
      }
    }
    if (run === fetchRun && autosave.snapshot().status === "merging") autosave.stopMerging();
  }

  const reconciler = {
    receive(note: Note): void {
      if (!received || note.version >= received.version) received = note;
      schedule();
    },
    settle,
    onConflict(): void {
      void fetchAfterConflict();
    },
    dispose(): void {
      fetchRun++;
      waiting?.();
      waiting = undefined;
      received = undefined;
    },
  };
  return reconciler;
}

export type Reconciler = ReturnType<typeof createReconciler>;
