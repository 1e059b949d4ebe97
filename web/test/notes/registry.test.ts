import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SendResult } from "../../src/notes/saving/autosave";
import type { EditorTarget } from "../../src/notes/saving/reconciler";
import type { TextChange } from "../../src/notes/saving/merge";
import { createRegistry } from "../../src/notes/saving/registry";
import {
  UNSAVED_PREFIX,
  createUnsavedStore,
  parseUnsaved,
  type UnsavedBackend,
} from "../../src/notes/saving/unsavedStore";
import type { FieldSet, Note } from "../../src/notes/types";

const L = (...l: string[]) => l.join("\n") + "\n";

/** The service's copy of one note: PATCH semantics with versions. */
function service(initial: Partial<Note>) {
  let note: Note = {
    id: "n1",
    folderId: null,
    title: "T",
    version: 1,
    aliases: [],
    tags: [],
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    tagColors: [],
    body: "",
    deletedAt: null,
    ...initial,
  };
  return {
    get: () => ({ ...note }),
    /** Another device's write. */
    change(fields: FieldSet) {
      note = { ...note, ...fields, version: note.version + 1 };
    },
    async send(fields: FieldSet, version: number): Promise<SendResult> {
      if (version !== note.version)
        return { kind: "version_conflict", currentVersion: note.version };
      note = { ...note, ...fields, version: note.version + 1 };
      return { kind: "saved", note: { ...note } };
    },
  };
}

/** A text box standing in for the editor: remote changes are recorded apart from typing. */
function editor(text: string) {
  const e = {
    value: text,
    remote: [] as (readonly TextChange[])[],
    text: () => e.value,
    applyRemote(changes: readonly TextChange[]) {
      e.remote.push(changes);
      for (const c of [...changes].reverse())
        e.value = e.value.slice(0, c.from) + c.insert + e.value.slice(c.to);
    },
    replaceFirst: () => false,
  };
  return e satisfies EditorTarget;
}

class Backend implements UnsavedBackend {
  map = new Map<string, string>();
  quota = Infinity;
  read(k: string) {
    return this.map.get(k) ?? null;
  }
  write(k: string, v: string) {
    if (v.length > this.quota) return false;
    this.map.set(k, v);
    return true;
  }
  remove(k: string) {
    this.map.delete(k);
  }
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup(body: string, backend = new Backend()) {
  const svc = service({ body });
  const store = createUnsavedStore(backend);
  const registry = createRegistry({
    send: (_id, f, v) => svc.send(f, v),
    store,
  });
  const open = () => {
    const handle = registry.acquire("n1", { note: svc.get(), fetchLatest: async () => svc.get() });
    // The pane shows unsaved edits over the note's text.
    const ed = editor(handle.autosave.snapshot().unsaved.body ?? svc.get().body);
    handle.attachEditor(ed);
    const type = (text: string) => {
      ed.value = text;
      handle.autosave.edit({ body: text });
    };
    return { handle, ed, type };
  };
  return { svc, store, registry, backend, open };
}

describe("saving a note edited in two places", () => {
  it("merges edits on lines 1 and 5 and leaves the other side's change out of undo", async () => {
    const t = setup(L("1", "2", "3", "4", "5"));
    const { handle, ed, type } = t.open();
    t.svc.change({ body: L("1", "2", "3", "4", "five") });
    type(L("one", "2", "3", "4", "5"));
    await vi.advanceTimersByTimeAsync(600);
    await vi.advanceTimersByTimeAsync(600);
    expect(ed.value).toBe(L("one", "2", "3", "4", "five"));
    expect(ed.remote).toHaveLength(1);
    expect(t.svc.get()).toMatchObject({ version: 3, body: L("one", "2", "3", "4", "five") });
    expect(handle.autosave.snapshot().status).toBe("saved");
  });

  it("shows a conflict for edits on lines 2 and 3, and overwrite saves mine", async () => {
    const t = setup(L("1", "2", "3", "4", "5"));
    const { handle, type } = t.open();
    t.svc.change({ body: L("1", "two", "3", "4", "5") });
    type(L("1", "2", "three", "4", "5"));
    await vi.advanceTimersByTimeAsync(600);
    expect(handle.autosave.snapshot().status).toBe("conflict");
    expect(t.svc.get().body).toBe(L("1", "two", "3", "4", "5"));
    expect(await handle.autosave.overwrite()).toBe(true);
    expect(t.svc.get().body).toBe(L("1", "2", "three", "4", "5"));
  });

  it("holds a conflict when both sides renamed the note, even though the bodies merged", async () => {
    const t = setup(L("1", "2", "3"));
    const { handle } = t.open();
    t.svc.change({ title: "Theirs" });
    handle.autosave.edit({ title: "Mine" });
    await vi.advanceTimersByTimeAsync(600);
    expect(handle.autosave.snapshot().status).toBe("conflict");
  });

  it("turns merging into conflict when the latest note cannot be fetched", async () => {
    const svc = service({ body: "a\n" });
    const registry = createRegistry({
      send: (_id, f, v) => svc.send(f, v),
      store: createUnsavedStore(new Backend()),
    });
    const handle = registry.acquire("n1", {
      note: svc.get(),
      fetchLatest: () => Promise.reject(new Error("offline")),
    });
    svc.change({ body: "b\n" });
    handle.autosave.edit({ body: "c\n" });
    await vi.advanceTimersByTimeAsync(600);
    expect(handle.autosave.snapshot().status).toBe("merging");
    await vi.advanceTimersByTimeAsync(4000);
    expect(handle.autosave.snapshot().status).toBe("conflict");
  });
});

describe("the reconciler", () => {
  it("merges a refetched note only once composing ends, outside the undo history", async () => {
    const t = setup(L("1", "2", "3"));
    const { handle, ed, type } = t.open();
    handle.autosave.setComposing(true);
    type(L("1", "2", "3 か"));
    t.svc.change({ body: L("one", "2", "3") });
    handle.receive(t.svc.get());
    await vi.advanceTimersByTimeAsync(0);
    expect(ed.remote).toHaveLength(0);
    handle.autosave.setComposing(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(ed.value).toBe(L("one", "2", "3 か"));
    expect(ed.remote).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(600);
    expect(t.svc.get().body).toBe(L("one", "2", "3 か"));
  });

  it("ignores a note older than the one it already holds", async () => {
    const t = setup(L("1"));
    const { handle, ed } = t.open();
    t.svc.change({ body: L("new") });
    const stale = { ...t.svc.get(), version: 0, body: L("old") };
    handle.receive(stale);
    await vi.advanceTimersByTimeAsync(0);
    expect(ed.value).toBe(L("1"));
    expect(handle.autosave.snapshot().status).toBe("saved");
  });

  it("takes a rename made elsewhere without touching unsaved body edits", async () => {
    const t = setup(L("1", "2"));
    const { handle, type } = t.open();
    type(L("1", "2", "3"));
    t.svc.change({ title: "Renamed" });
    handle.receive(t.svc.get());
    await vi.advanceTimersByTimeAsync(0);
    expect(handle.autosave.snapshot()).toMatchObject({
      version: 2,
      unsaved: { body: L("1", "2", "3") },
    });
    await vi.advanceTimersByTimeAsync(600);
    expect(t.svc.get()).toMatchObject({ title: "Renamed", body: L("1", "2", "3") });
  });
});

describe("unsaved edits on this device", () => {
  it("writes the record 400 ms after an edit and deletes it once saved", async () => {
    const t = setup("a\n");
    const { type } = t.open();
    type("ab\n");
    await vi.advanceTimersByTimeAsync(400);
    expect(parseUnsaved(t.backend.read(UNSAVED_PREFIX + "n1"))).toEqual({
      version: 1,
      fields: { body: "ab\n" },
      base: { body: "a\n" },
    });
    await vi.advanceTimersByTimeAsync(600);
    await vi.advanceTimersByTimeAsync(400);
    expect(t.backend.read(UNSAVED_PREFIX + "n1")).toBeNull();
  });

  it("restores stored edits on open, dropping fields that now equal the note", async () => {
    const t = setup("a\n");
    t.backend.write(
      UNSAVED_PREFIX + "n1",
      JSON.stringify({
        version: 1,
        fields: { body: "typed\n", title: "T" },
        base: { body: "a\n" },
      }),
    );
    const { handle } = t.open();
    expect(handle.restored).toBe(true);
    expect(handle.autosave.snapshot().unsaved).toEqual({ body: "typed\n" });
  });

  it("deletes a stored record whose every field now equals the note", () => {
    const t = setup("a\n");
    t.backend.write(UNSAVED_PREFIX + "n1", JSON.stringify({ version: 1, fields: { body: "a\n" } }));
    const { handle } = t.open();
    expect(handle.restored).toBe(false);
    expect(t.backend.read(UNSAVED_PREFIX + "n1")).toBeNull();
  });

  it("merges restored edits against their stored base when the note moved on", async () => {
    const t = setup(L("1", "2", "3"));
    t.backend.write(
      UNSAVED_PREFIX + "n1",
      JSON.stringify({
        version: 1,
        fields: { body: L("one", "2", "3") },
        base: { body: L("1", "2", "3") },
      }),
    );
    t.svc.change({ body: L("1", "2", "three") });
    const { handle } = t.open();
    await vi.advanceTimersByTimeAsync(600);
    await vi.advanceTimersByTimeAsync(600);
    expect(t.svc.get().body).toBe(L("one", "2", "three"));
    expect(handle.autosave.snapshot().status).toBe("saved");
  });

  it("shows a conflict for restored edits without a base when the note changed elsewhere", async () => {
    const t = setup(L("1", "2", "3"));
    t.backend.write(
      UNSAVED_PREFIX + "n1",
      JSON.stringify({ version: 1, fields: { body: L("one", "2", "3") } }),
    );
    t.svc.change({ body: L("1", "2", "three") });
    const { handle } = t.open();
    await vi.advanceTimersByTimeAsync(600);
    expect(handle.autosave.snapshot().status).toBe("conflict");
  });

  it.each([
    ["keeps the record without its base when storage is nearly full", 50, "without-base", false],
    ["reports when even the edits cannot be stored", 5, "failed", undefined],
  ])("%s", async (_name, quota, health, hasBase) => {
    const backend = new Backend();
    const t = setup("a\n", backend);
    const { type } = t.open();
    backend.quota = quota;
    type("typed\n");
    await vi.advanceTimersByTimeAsync(400);
    expect(t.store.health("n1")).toBe(health);
    const stored = parseUnsaved(backend.read(UNSAVED_PREFIX + "n1"));
    if (hasBase === undefined) expect(stored).toBeUndefined();
    else expect(stored).toEqual({ version: 1, fields: { body: "typed\n" } });
  });

  it.each([
    ["no version", { fields: { body: "x" } }],
    ["fields not an object", { version: 1, fields: "x" }],
    ["not JSON", "{"],
  ])("ignores a stored record with %s", (_name, raw) => {
    expect(parseUnsaved(typeof raw === "string" ? raw : JSON.stringify(raw))).toBeUndefined();
  });

  it("keeps only well-typed fields of a stored record", () => {
    expect(
      parseUnsaved(
        JSON.stringify({
          version: 2,
          fields: { title: 3, body: "b", tags: ["a", 1], aliases: ["x"] },
        }),
      ),
    ).toEqual({ version: 2, fields: { body: "b", aliases: ["x"] } });
  });
});

describe("the registry", () => {
  it("shares one autosave between panes and closes it when the last one leaves", async () => {
    const t = setup("a\n");
    const first = t.open();
    const second = t.registry.acquire("n1", { note: t.svc.get() });
    expect(second.autosave).toBe(first.handle.autosave);
    first.type("b\n");
    await first.handle.release();
    expect(t.registry.has("n1")).toBe(true);
    const closing = second.release();
    await vi.advanceTimersByTimeAsync(0);
    await closing;
    expect(t.svc.get().body).toBe("b\n");
    expect(t.registry.has("n1")).toBe(false);
  });

  it("replaces text in the pending body when no editor holds it", () => {
    const t = setup("a\n");
    const handle = t.registry.acquire("n1", { note: t.svc.get() });
    handle.autosave.edit({ body: "x ![uploading] y" });
    expect(t.registry.replaceText("n1", "![uploading]", "![](quorvantis:file/1)")).toBe(true);
    expect(handle.autosave.snapshot().unsaved.body).toBe("x ![](quorvantis:file/1) y");
    expect(t.registry.replaceText("n1", "missing", "z")).toBe(false);
  });
});
