import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  createAutosave,
  type AutosaveOptions,
  type OwnWrite,
  type SaveStatus,
  type SendResult,
} from "../../src/notes/saving/autosave";
import type { FieldSet, Note } from "../../src/notes/types";

function note(version: number, fields: Partial<Note> = {}): Note {
  return {
    id: "n1",
    folderId: null,
    title: "T",
    version,
    aliases: [],
    tags: [],
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    tagColors: [],
    body: "",
    deletedAt: null,
    ...fields,
  };
}

interface Call {
  fields: FieldSet;
  version: number;
  keepalive: boolean;
  answer: (r: SendResult) => void;
}

/** A service stand-in that holds every request until the test answers it. */
function harness(extra: Partial<AutosaveOptions> = {}) {
  const calls: Call[] = [];
  const statuses: SaveStatus[] = [];
  const autosave = createAutosave({
    noteId: "n1",
    version: 1,
    lastSaved: { title: "T", body: "", tags: [], aliases: [] },
    send: (fields, version, keepalive) =>
      new Promise<SendResult>((answer) => calls.push({ fields, version, keepalive, answer })),
    ...extra,
  });
  autosave.subscribe((s) => {
    if (statuses.at(-1) !== s.status) statuses.push(s.status);
  });
  const answerLast = async (r: SendResult) => {
    calls.at(-1)!.answer(r);
    await vi.advanceTimersByTimeAsync(0);
  };
  const savedAt = (v: number, f: Partial<Note> = {}): SendResult => ({
    kind: "saved",
    note: note(v, f),
  });
  return { autosave, calls, statuses, answerLast, savedAt };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("note autosave", () => {
  it("sends nothing while typing continues and once 600 ms after the last edit", async () => {
    const h = harness();
    for (let i = 0; i < 10; i++) {
      h.autosave.edit({ body: "x".repeat(i + 1) });
      await vi.advanceTimersByTimeAsync(500);
    }
    expect(h.calls).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(100);
    expect(h.calls).toHaveLength(1);
    expect(h.calls[0]).toMatchObject({ fields: { body: "xxxxxxxxxx" }, version: 1 });
    await h.answerLast(h.savedAt(2, { body: "xxxxxxxxxx" }));
    expect(h.statuses).toEqual(["dirty", "saving", "saved"]);
    expect(h.autosave.snapshot()).toMatchObject({ version: 2, unsaved: {} });
  });

  it("sends edits made during a request with the next request", async () => {
    const h = harness();
    h.autosave.edit({ body: "a" });
    await vi.advanceTimersByTimeAsync(600);
    h.autosave.edit({ title: "New" });
    expect(h.autosave.snapshot().unsaved).toEqual({ body: "a", title: "New" });
    await h.answerLast(h.savedAt(2, { body: "a" }));
    expect(h.calls).toHaveLength(2);
    expect(h.calls[1]).toMatchObject({ fields: { title: "New" }, version: 2 });
  });

  it("retries network failures after 1, 2, 4, 8, 15 and then every 30 seconds", async () => {
    const h = harness();
    h.autosave.edit({ body: "a" });
    await vi.advanceTimersByTimeAsync(600);
    const waits = [1000, 2000, 4000, 8000, 15000, 30000, 30000];
    for (const wait of waits) {
      await h.answerLast({ kind: "retry", message: "Could not reach the server." });
      const before = h.calls.length;
      await vi.advanceTimersByTimeAsync(wait - 1);
      expect(h.calls.length).toBe(before);
      await vi.advanceTimersByTimeAsync(1);
      expect(h.calls.length).toBe(before + 1);
    }
    expect(h.autosave.snapshot()).toMatchObject({ status: "saving", unsaved: { body: "a" } });
    await h.answerLast(h.savedAt(2, { body: "a" }));
    expect(h.autosave.snapshot()).toMatchObject({ status: "saved", error: undefined });
  });

  it("shows the error between attempts", async () => {
    const h = harness();
    h.autosave.edit({ body: "a" });
    await vi.advanceTimersByTimeAsync(600);
    await h.answerLast({ kind: "retry", message: "offline" });
    expect(h.autosave.snapshot()).toMatchObject({ status: "error", error: "offline" });
    expect(h.statuses).toEqual(["dirty", "saving", "error"]);
  });

  it("gives up after 5 retries once closed, keeping the edits", async () => {
    const h = harness();
    h.autosave.edit({ body: "a" });
    void h.autosave.close();
    await vi.advanceTimersByTimeAsync(0);
    for (let i = 0; i < 6; i++) {
      await h.answerLast({ kind: "retry", message: "offline" });
      await vi.advanceTimersByTimeAsync(60000);
    }
    expect(h.calls).toHaveLength(6);
    await vi.advanceTimersByTimeAsync(600000);
    expect(h.calls).toHaveLength(6);
    expect(h.autosave.snapshot().unsaved).toEqual({ body: "a" });
    h.autosave.reopen();
    await vi.advanceTimersByTimeAsync(600);
    expect(h.calls).toHaveLength(7);
  });

  it("leaves a fatal answer pending until the next edit", async () => {
    const h = harness();
    h.autosave.edit({ body: "a" });
    await vi.advanceTimersByTimeAsync(600);
    await h.answerLast({ kind: "fatal", message: "Must be at most 500000 characters" });
    await vi.advanceTimersByTimeAsync(60000);
    expect(h.calls).toHaveLength(1);
    expect(h.autosave.snapshot()).toMatchObject({ status: "error", unsaved: { body: "a" } });
    h.autosave.edit({ body: "ab" });
    await vi.advanceTimersByTimeAsync(600);
    expect(h.calls).toHaveLength(2);
  });

  it("drops only the title on a title clash and still saves the body", async () => {
    const titleConflict = vi.fn();
    const h = harness({ onTitleConflict: titleConflict });
    h.autosave.edit({ title: "Taken", body: "b" });
    await vi.advanceTimersByTimeAsync(600);
    await h.answerLast({ kind: "title_conflict", message: "A note named “Taken” already exists." });
    expect(titleConflict).toHaveBeenCalledWith("A note named “Taken” already exists.");
    expect(h.calls[1].fields).toEqual({ body: "b" });
  });

  it("holds a version conflict and sends nothing more until it is resolved", async () => {
    const onConflict = vi.fn();
    const h = harness({ onConflict });
    h.autosave.edit({ body: "mine" });
    await vi.advanceTimersByTimeAsync(600);
    await h.answerLast({ kind: "version_conflict", currentVersion: 3 });
    expect(onConflict).toHaveBeenCalled();
    expect(h.autosave.snapshot()).toMatchObject({ status: "conflict", conflictVersion: 3 });
    h.autosave.edit({ body: "mine 2" });
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.calls).toHaveLength(1);
    const done = h.autosave.overwrite();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.calls[1]).toMatchObject({ fields: { body: "mine 2" }, version: 3 });
    await h.answerLast(h.savedAt(4, { body: "mine 2" }));
    expect(await done).toBe(true);
  });

  it("shows merging while a reconciler works on the conflict", async () => {
    const h = harness({ hasReconciler: () => true });
    h.autosave.edit({ body: "mine" });
    await vi.advanceTimersByTimeAsync(600);
    await h.answerLast({ kind: "version_conflict", currentVersion: 3 });
    expect(h.autosave.snapshot().status).toBe("merging");
    h.autosave.stopMerging();
    expect(h.autosave.snapshot().status).toBe("conflict");
  });

  it("adopts the version of this client's own rename for the next body save", async () => {
    let own: OwnWrite | undefined;
    const h = harness({ knownWrite: () => own });
    own = { version: 2, body: "" };
    h.autosave.edit({ body: "typed" });
    await vi.advanceTimersByTimeAsync(600);
    expect(h.calls[0].version).toBe(2);
  });

  it("retries with the current version when this client's own write raced the save", async () => {
    let own: OwnWrite | undefined;
    const h = harness({ knownWrite: () => own });
    h.autosave.edit({ body: "typed" });
    await vi.advanceTimersByTimeAsync(600);
    own = { version: 2, body: "" };
    await h.answerLast({ kind: "version_conflict", currentVersion: 2 });
    expect(h.calls).toHaveLength(2);
    expect(h.calls[1].version).toBe(2);
  });

  it.each([
    ["a version read from another device's change", { version: 5, body: "their body" }, undefined],
    ["an own write older than a body write outside the autosave", { version: 5, body: "" }, 3],
  ])("does not trust %s for a body save", async (_name, write, bodyWrite) => {
    const h = harness({
      version: 2,
      knownWrite: () => write,
      knownBodyWrite: () => bodyWrite,
    });
    h.autosave.edit({ body: "typed" });
    await vi.advanceTimersByTimeAsync(600);
    expect(h.calls[0].version).toBe(2);
    await h.answerLast({ kind: "version_conflict", currentVersion: 5 });
    expect(h.autosave.snapshot().status).toBe("conflict");
  });

  it.each([
    ["fits", 59000, true],
    ["is too large", 61000, false],
  ])("sends a flush on hide with keepalive only when the JSON %s", async (_name, size, want) => {
    const h = harness();
    h.autosave.edit({ body: "x".repeat(size) });
    h.autosave.flushOnHide();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.calls).toHaveLength(1);
    expect(h.calls[0].keepalive).toBe(want);
  });

  it("does not count escapes and multibyte text as one byte each for keepalive", async () => {
    const h = harness();
    h.autosave.edit({ body: "é".repeat(30001) });
    h.autosave.flushOnHide();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.calls[0].keepalive).toBe(false);
  });

  it("waits while composing text and resumes when composition ends", async () => {
    const h = harness();
    h.autosave.setComposing(true);
    h.autosave.edit({ body: "か" });
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.calls).toHaveLength(0);
    h.autosave.setComposing(false);
    await vi.advanceTimersByTimeAsync(600);
    expect(h.calls).toHaveLength(1);
  });

  it("rebases pending edits on a merged note and stops when nothing is left", async () => {
    const h = harness();
    h.autosave.edit({ body: "mine", title: "Mine" });
    h.autosave.rebase(note(4, { body: "theirs", title: "Theirs" }), "merged");
    expect(h.autosave.snapshot()).toMatchObject({
      version: 4,
      unsaved: { body: "merged", title: "Mine" },
      lastSaved: { body: "theirs", title: "Theirs" },
    });
    h.autosave.edit({ title: "Theirs" });
    h.autosave.rebase(note(5, { body: "merged", title: "Theirs" }));
    await vi.advanceTimersByTimeAsync(600);
    expect(h.calls).toHaveLength(1);
    expect(h.calls[0].fields).toEqual({ title: "Theirs" });
  });

  it("resolves flush true only when everything is saved", async () => {
    const h = harness();
    h.autosave.edit({ body: "a" });
    const flushed = h.autosave.flush();
    await vi.advanceTimersByTimeAsync(0);
    await h.answerLast({ kind: "fatal", message: "no" });
    expect(await flushed).toBe(false);
  });
});
