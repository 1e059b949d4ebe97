import { createAutosave, type AutosaveOptions, type NoteAutosave } from "./autosave";
import { createReconciler, type EditorTarget, type Reconciler } from "./reconciler";
import type { UnsavedStore } from "./unsavedStore";
import type { FieldSet, Note } from "../types";

/**
 * One autosave per open note, shared by every pane that shows it. The last holder's release
 * closes the queue (which still sends what is pending); a closed entry is dropped once saved.
 */

export interface AcquireOptions {
  note: Note;
  fetchLatest?: () => Promise<Note>;
}

export interface NoteHandle {
  autosave: NoteAutosave;
  /** The edits came back from this device's store of unsaved edits. */
  restored: boolean;
  onSaved(listener: (note: Note) => void): () => void;
  onTitleConflict(listener: (message: string) => void): () => void;
  onReload(listener: (note: Note) => void): () => void;
  receive(note: Note): void;
  attachEditor(target: EditorTarget): () => void;
  settle(): void;
  reload(note: Note): void;
  release(): Promise<void>;
}

interface Entry {
  autosave: NoteAutosave;
  reconciler?: Reconciler;
  holders: number;
  closing: boolean;
  /** Made from stored edits, and not saved since. */
  restored: boolean;
  editors: Set<EditorTarget>;
  saved: Set<(note: Note) => void>;
  titleConflicts: Set<(message: string) => void>;
  reloads: Set<(note: Note) => void>;
  unsubscribe: () => void;
}

export interface RegistryOptions {
  send: (
    noteId: string,
    fields: FieldSet,
    version: number,
    keepalive: boolean,
  ) => ReturnType<AutosaveOptions["send"]>;
  store: UnsavedStore;
  knownWrite?: (noteId: string) => ReturnType<NonNullable<AutosaveOptions["knownWrite"]>>;
  knownBodyWrite?: (noteId: string) => number | undefined;
  /** Every saved note, for the caches. */
  onSaved?: (note: Note) => void;
  timings?: Pick<AutosaveOptions, "delayMs" | "backoffMs">;
}

function fieldsOf(note: Note): FieldSet {
  return { title: note.title, body: note.body, tags: note.tags, aliases: note.aliases };
}

export function createRegistry(o: RegistryOptions) {
  const entries = new Map<string, Entry>();

  function create(noteId: string, options: AcquireOptions): Entry {
    const { note } = options;
    const stored = o.store.restorable(note);
    const version = stored ? stored.version : note.version;
    const lastSaved =
      stored && stored.version !== note.version ? { ...stored.base } : fieldsOf(note);
    let entry!: Entry;
    const autosave = createAutosave({
      noteId,
      version,
      lastSaved,
      send: (fields, v, keepalive) => o.send(noteId, fields, v, keepalive),
      ...o.timings,
      onSaved: (saved) => {
        entry.restored = false;
        o.onSaved?.(saved);
        entry.saved.forEach((l) => l(saved));
      },
      onConflict: () => entry.reconciler?.onConflict(),
      onTitleConflict: (m) => entry.titleConflicts.forEach((l) => l(m)),
      knownWrite: o.knownWrite && (() => o.knownWrite!(noteId)),
      knownBodyWrite: o.knownBodyWrite && (() => o.knownBodyWrite!(noteId)),
      hasReconciler: () => entry.reconciler !== undefined,
    });
    entry = {
      autosave,
      holders: 0,
      closing: false,
      restored: stored !== undefined,
      editors: new Set(),
      saved: new Set(),
      titleConflicts: new Set(),
      reloads: new Set(),
      unsubscribe: () => {},
    };
    if (options.fetchLatest) {
      entry.reconciler = createReconciler({
        autosave,
        fetchLatest: options.fetchLatest,
        editor: () => [...entry.editors].at(-1),
        onMerged: (n) => entry.saved.forEach((l) => l(n)),
      });
    }
    entry.unsubscribe = autosave.subscribe((s) => {
      o.store.track(noteId, s);
      if (entry.closing && s.status === "saved" && Object.keys(s.unsaved).length === 0)
        drop(noteId);
    });
    if (stored) autosave.edit(stored.fields);
    entries.set(noteId, entry);
    return entry;
  }

  function drop(noteId: string): void {
    const entry = entries.get(noteId);
    if (!entry) return;
    entries.delete(noteId);
    entry.unsubscribe();
    entry.reconciler?.dispose();
  }

  return {
    acquire(noteId: string, options: AcquireOptions): NoteHandle {
      let entry = entries.get(noteId);
      if (!entry) entry = create(noteId, options);
      else if (entry.closing) {
        entry.closing = false;
        entry.autosave.reopen();
      }
      const e = entry;
      e.holders++;
      const mine: (() => void)[] = [];
      const listen = <T>(set: Set<T>, l: T) => {
        set.add(l);
        const off = () => set.delete(l);
        mine.push(off);
        return off;
      };
      let released = false;
      return {
        autosave: e.autosave,
        restored: e.restored,
        onSaved: (l) => listen(e.saved, l),
        onTitleConflict: (l) => listen(e.titleConflicts, l),
        onReload: (l) => listen(e.reloads, l),
        receive: (note) => e.reconciler?.receive(note),
        attachEditor: (target) => listen(e.editors, target),
        settle: () => e.reconciler?.settle(),
        reload(note) {
          e.autosave.reset(note.version, note);
          e.saved.forEach((l) => l(note));
          e.reloads.forEach((l) => l(note));
        },
        async release() {
          if (released) return;
          released = true;
          mine.forEach((off) => off());
          e.holders--;
          if (e.holders > 0) return;
          e.closing = true;
          await e.autosave.close();
          const s = e.autosave.snapshot();
          if (e.closing && s.status === "saved" && Object.keys(s.unsaved).length === 0)
            drop(noteId);
        },
      };
    },

    /** Replaces the first occurrence in an open editor, else in the pending body. */
    replaceText(noteId: string, oldText: string, newText: string): boolean {
      const entry = entries.get(noteId);
      if (!entry) return false;
      for (const editor of entry.editors) if (editor.replaceFirst(oldText, newText)) return true;
      const body = entry.autosave.snapshot().unsaved.body;
      if (body === undefined || !body.includes(oldText)) return false;
      entry.autosave.edit({ body: body.replace(oldText, () => newText) });
      return true;
    },

    has: (noteId: string) => entries.has(noteId),
    autosaveOf: (noteId: string) => entries.get(noteId)?.autosave,
    /** Page hide: every queue sends now, with keepalive. */
    flushAllOnHide(): void {
      for (const e of entries.values()) e.autosave.flushOnHide();
    },
    /** Whether leaving the page would lose edits. */
    anyAtRisk(): boolean {
      for (const e of entries.values()) {
        const st = e.autosave.snapshot().status;
        if (st === "error" || st === "conflict" || st === "merging") return true;
      }
      return false;
    },
  };
}

export type NoteRegistry = ReturnType<typeof createRegistry>;
