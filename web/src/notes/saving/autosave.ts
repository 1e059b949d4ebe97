import { SAVED_FIELDS, type FieldSet, type Note } from "../types";

/**
 * The per-note save queue. Edits collect in `pending`; one send loop at a time moves them into
 * `inFlight` and sends them with the version they were based on. Failures put the fields back,
 * so nothing typed is lost until the service holds it.
 */

export type SaveStatus = "saved" | "dirty" | "saving" | "error" | "conflict" | "merging";

export type SendResult =
  | { kind: "saved"; note: Note }
  | { kind: "version_conflict"; currentVersion: number }
  | { kind: "title_conflict"; message: string }
  | { kind: "retry"; message: string }
  | { kind: "fatal"; message: string };

export interface AutosaveSnapshot {
  status: SaveStatus;
  error: string | undefined;
  version: number;
  unsaved: FieldSet;
  lastSaved: FieldSet;
  conflictVersion: number | undefined;
}

/** A version this client wrote itself, with the body the service answered at that version. */
export interface OwnWrite {
  version: number;
  body: string;
}

export interface AutosaveOptions {
  noteId: string;
  version: number;
  lastSaved: FieldSet;
  send: (fields: FieldSet, version: number, keepalive: boolean) => Promise<SendResult>;
  delayMs?: number;
  backoffMs?: readonly number[];
  retriesAfterClose?: number;
  onSaved?: (note: Note) => void;
  onConflict?: () => void;
  onTitleConflict?: (message: string) => void;
  /**
   * The latest version of this note written by this client outside the autosave (a rename, a
   * move). It is trusted only while its body is the one the autosave last saw, so a version
   * that carries another device's body change is never adopted for a body save.
   */
  knownWrite?: () => OwnWrite | undefined;
  /** The version of the last body write this client made outside the autosave. */
  knownBodyWrite?: () => number | undefined;
  /** Whether a reconciler merges conflicts for this note. */
  hasReconciler?: () => boolean;
}

export const SAVE_DELAY_MS = 600;
export const BACKOFF_MS = [1000, 2000, 4000, 8000, 15000, 30000] as const;
export const RETRIES_AFTER_CLOSE = 5;
export const KEEPALIVE_LIMIT_BYTES = 60000;

export function fieldsJsonBytes(fields: FieldSet): number {
  return new TextEncoder().encode(JSON.stringify(fields)).length;
}

function isEmpty(f: FieldSet): boolean {
  return SAVED_FIELDS.every((k) => f[k] === undefined);
}

function noteFields(note: Note, withBody = true): FieldSet {
  const f: FieldSet = { title: note.title, tags: note.tags, aliases: note.aliases };
  if (withBody) f.body = note.body;
  return f;
}

export type NoteAutosave = ReturnType<typeof createAutosave>;

export function createAutosave(o: AutosaveOptions) {
  const delay = o.delayMs ?? SAVE_DELAY_MS;
  const backoff = o.backoffMs ?? BACKOFF_MS;
  const retriesAfterClose = o.retriesAfterClose ?? RETRIES_AFTER_CLOSE;

  let version = o.version;
  let lastSaved: FieldSet = { ...o.lastSaved };
  let pending: FieldSet = {};
  let inFlight: FieldSet | undefined;
  let conflictVersion: number | undefined;
  let heldNote: Note | undefined;
  let merging = false;
  let error: string | undefined;
  let retryCount = 0;
  let closed = false;
  let composing = false;
  let keepalive = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let loop: Promise<void> | undefined;
  const listeners = new Set<(s: AutosaveSnapshot) => void>();

  function status(): SaveStatus {
    if (conflictVersion !== undefined) return merging ? "merging" : "conflict";
    if (inFlight) return "saving";
    if (error !== undefined) return "error";
    return isEmpty(pending) ? "saved" : "dirty";
  }

  function snapshot(): AutosaveSnapshot {
    return {
      status: status(),
      error,
      version,
      unsaved: { ...inFlight, ...pending },
      lastSaved: { ...lastSaved },
      conflictVersion,
    };
  }

  function notify(): void {
    const s = snapshot();
    for (const l of [...listeners]) l(s);
  }

  function stopTimer(): void {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  }

  function startTimer(ms: number): void {
    stopTimer();
    timer = setTimeout(() => {
      timer = undefined;
      void run(false);
    }, ms);
  }

  /** Puts sent fields back under edits made while they were away. */
  function putBack(sent: FieldSet): void {
    pending = { ...sent, ...pending };
  }

  function clean(): boolean {
    return isEmpty(pending) && !inFlight && conflictVersion === undefined && error === undefined;
  }

  function trustedKnownVersion(): number | undefined {
    const w = o.knownWrite?.();
    if (!w) return undefined;
    if (lastSaved.body !== undefined && w.body !== lastSaved.body) return undefined;
    return w.version;
  }

  async function sendLoop(force: boolean): Promise<void> {
    while (!isEmpty(pending) && conflictVersion === undefined && (force || !composing)) {
      stopTimer();
      const sent = pending;
      pending = {};
      inFlight = sent;
      notify();

      const bodyWrite = o.knownBodyWrite?.();
      const mayUseKnown =
        sent.body === undefined || bodyWrite === undefined || bodyWrite <= version;
      const known = mayUseKnown ? trustedKnownVersion() : undefined;
      const sentVersion = known !== undefined ? Math.max(version, known) : version;
      const useKeepalive = keepalive && fieldsJsonBytes(sent) <= KEEPALIVE_LIMIT_BYTES;

      let result: SendResult;
      try {
        result = await o.send(sent, sentVersion, useKeepalive);
      } catch (e) {
        result = { kind: "retry", message: e instanceof Error ? e.message : String(e) };
      }
      inFlight = undefined;

      switch (result.kind) {
        case "saved": {
          const note = result.note;
          version = note.version;
          lastSaved = { ...lastSaved, ...noteFields(note, sent.body !== undefined) };
          retryCount = 0;
          error = undefined;
          notify();
          o.onSaved?.(note);
          continue;
        }
        case "version_conflict": {
          putBack(sent);
          const current = result.currentVersion;
          const knownNow = mayUseKnown ? trustedKnownVersion() : undefined;
          if (knownNow !== undefined && knownNow >= current && current > sentVersion) {
            version = current;
            continue;
          }
          conflictVersion = current;
          merging = o.hasReconciler?.() ?? false;
          notify();
          o.onConflict?.();
          return;
        }
        case "title_conflict": {
          const { title: _dropped, ...rest } = sent;
          putBack(rest);
          if (pending.title === sent.title) delete pending.title;
          notify();
          o.onTitleConflict?.(result.message);
          continue;
        }
        case "retry": {
          putBack(sent);
          retryCount++;
          error = result.message;
          if (!closed || retryCount <= retriesAfterClose)
            startTimer(backoff[Math.min(retryCount - 1, backoff.length - 1)]);
          notify();
          return;
        }
        case "fatal": {
          putBack(sent);
          error = result.message;
          notify();
          return;
        }
      }
    }
  }

  /** Runs the send loop unless one runs; a forced run waits for the running one, then runs. */
  async function run(force: boolean): Promise<void> {
    if (loop) {
      if (!force) return;
      await loop;
      return run(force);
    }
    loop = sendLoop(force).finally(() => {
      loop = undefined;
    });
    await loop;
    notify();
  }

  const autosave = {
    noteId: o.noteId,

    edit(fields: FieldSet): void {
      pending = { ...pending, ...fields };
      keepalive = false;
      if (conflictVersion === undefined && !closed && !composing) startTimer(delay);
      notify();
    },

    async flush(): Promise<boolean> {
      await run(true);
      return clean();
    },

    flushOnHide(): void {
      if (conflictVersion !== undefined) return;
      keepalive = true;
      void run(true);
    },

    async overwrite(): Promise<boolean> {
      if (conflictVersion === undefined) return clean();
      version = conflictVersion;
      if (heldNote) lastSaved = { ...lastSaved, ...noteFields(heldNote) };
      conflictVersion = undefined;
      heldNote = undefined;
      merging = false;
      error = undefined;
      notify();
      return autosave.flush();
    },

    reset(newVersion: number, note?: Note): void {
      stopTimer();
      pending = {};
      conflictVersion = undefined;
      heldNote = undefined;
      merging = false;
      error = undefined;
      retryCount = 0;
      version = newVersion;
      if (note) lastSaved = { ...lastSaved, ...noteFields(note) };
      notify();
    },

    rebase(note: Note, body?: string): void {
      version = note.version;
      lastSaved = { ...lastSaved, ...noteFields(note) };
      conflictVersion = undefined;
      heldNote = undefined;
      merging = false;
      const { body: _old, ...rest } = pending;
      pending = body === undefined ? rest : { ...rest, body };
      if (isEmpty(pending)) {
        stopTimer();
        error = undefined;
        retryCount = 0;
      } else if (timer === undefined && !composing && !loop) startTimer(closed ? 0 : delay);
      notify();
    },

    holdConflict(conflict: number, note?: Note): void {
      stopTimer();
      conflictVersion = conflict;
      heldNote = note;
      merging = false;
      notify();
    },

    /** The reconciler gave up fetching: the conflict is left to the user. */
    stopMerging(): void {
      if (!merging) return;
      merging = false;
      notify();
    },

    close(): Promise<boolean> {
      closed = true;
      composing = false;
      return autosave.flush();
    },

    reopen(): void {
      if (!closed) return;
      closed = false;
      retryCount = 0;
      if (!isEmpty(pending) && !loop && conflictVersion === undefined) startTimer(delay);
      notify();
    },

    setComposing(flag: boolean): void {
      if (composing === flag) return;
      composing = flag;
      if (flag) stopTimer();
      else if (!isEmpty(pending) && conflictVersion === undefined && !loop) startTimer(delay);
      notify();
    },

    isClosed: () => closed,
    isComposing: () => composing,
    isSending: () => loop !== undefined,
    heldNote: () => heldNote,
    snapshot,

    subscribe(listener: (s: AutosaveSnapshot) => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return autosave;
}
