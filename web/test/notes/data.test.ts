import { describe, expect, it } from "vitest";
import { ApiRequestError } from "../../src/lib/core/api/errors";
import { apiErrorFrom } from "../../src/lib/core/api/client";
import { sendResultOf } from "../../src/notes/saving/sendResult";
import { checkTreeSize } from "../../src/notes/tree/size";
import { createNoteCaches } from "../../src/notes/caches";
import type { Note, NoteTree } from "../../src/notes/types";

const problem = (status: number, code?: string, extra: Record<string, unknown> = {}) =>
  apiErrorFrom(
    status,
    code ? { title: "t", status, code, detail: `${code} detail`, ...extra } : undefined,
    true,
  );

describe("save answers", () => {
  it.each([
    [
      "a version conflict",
      problem(409, "version_conflict", { currentVersion: 7 }),
      { kind: "version_conflict", currentVersion: 7 },
    ],
    ["a title clash", problem(409, "conflict"), { kind: "title_conflict" }],
    ["an internal error", problem(500, "internal"), { kind: "retry" }],
    ["rate limiting", problem(429), { kind: "retry" }],
    ["a service briefly unavailable", problem(503), { kind: "retry" }],
    [
      "a network failure",
      new ApiRequestError({ message: "Could not reach the server." }),
      { kind: "retry" },
    ],
    ["a validation error", problem(400, "invalid"), { kind: "fatal" }],
    ["a missing note", problem(404, "not_found"), { kind: "fatal" }],
  ])("treats %s as %j", (_name, error, want) => {
    expect(sendResultOf(error)).toMatchObject(want);
  });

  it("keeps the service's message for a title clash", () => {
    expect(sendResultOf(problem(409, "conflict"))).toEqual({
      kind: "title_conflict",
      message: "conflict detail",
    });
  });
});

describe("tree size guard", () => {
  const tree = (folders: number, notes: number) =>
    ({
      folders: Array.from({ length: folders }, (_, i) => ({ id: `f${i}` })),
      notes: Array.from({ length: notes }, (_, i) => ({ id: `n${i}` })),
    }) as unknown as NoteTree;
  it.each([
    [5001, 0, "Too many folders to show at once (5001, at most 5000)."],
    [0, 50001, "Too many notes to show at once (50001, at most 50000)."],
  ])("refuses %i folders and %i notes", (f, n, message) => {
    expect(() => checkTreeSize(tree(f, n))).toThrow(message);
  });
  it("accepts a tree at the limits", () => {
    expect(() => checkTreeSize(tree(5000, 50000))).not.toThrow();
  });
});

describe("recent-notes cache", () => {
  const note = (version: number, body = ""): Note =>
    ({ id: "AB", version, body, title: "", tags: [], aliases: [] }) as unknown as Note;
  it("never replaces a note with an older version", () => {
    const c = createNoteCaches();
    c.remember(note(3, "new"));
    c.remember(note(2, "old"));
    expect(c.note("ab")?.body).toBe("new");
    c.remember(note(3, "same version"));
    expect(c.note("ab")?.body).toBe("same version");
  });
  it("records own writes apart from reads", () => {
    const c = createNoteCaches();
    c.remember(note(5, "read"));
    expect(c.ownWrite("ab")).toBeUndefined();
    c.rememberWrite(note(6, "x"), false);
    expect(c.ownWrite("ab")).toEqual({ version: 6, body: "x" });
    expect(c.bodyWrite("ab")).toBeUndefined();
    c.rememberWrite(note(7, "y"), true);
    expect(c.bodyWrite("ab")).toBe(7);
  });
});
