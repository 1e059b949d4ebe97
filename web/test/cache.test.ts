import { describe, expect, it, vi } from "vitest";
import { hashArgs, identityOf, isCovered } from "../src/lib/core/cache/keys";
import { LastGoodStore, withLastGood, type RefreshProblem } from "../src/lib/core/cache/lastGood";
import { memoWithExpiry } from "../src/lib/core/cache/helpers";
import { expandedListing } from "../src/lib/core/cache/expanded";
import { apiErrorFrom } from "../src/lib/core/api/client";
import { SessionEndedError } from "../src/lib/core/api/errors";

describe("query keys", () => {
  it("argument objects that differ only in member order share an entry", () => {
    expect(identityOf("notes:note", [{ id: 1, view: "a" }])).toBe(
      identityOf("notes:note", [{ view: "a", id: 1 }]),
    );
    expect(identityOf("notes:note", [{ a: { y: 1, x: 2 } }])).toBe(
      'notes:note[{"a":{"x":2,"y":1}}]',
    );
    expect(identityOf("notes:tree", [])).toBe("notes:tree[]");
    expect(hashArgs([1, "a"])).not.toBe(hashArgs(["a", 1]));
  });

  it.each([
    ["notes:note[1]", ["notes:note"], true],
    ["notes:note[1]", ["notes:"], true],
    ["notes:notes[1]", ["notes:note["], false],
    ["files:list[]", ["notes:"], false],
    ["files:list[]", ["*"], true],
  ])("%j is covered by %j: %j", (identity, prefixes, covered) => {
    expect(isCovered(identity, prefixes)).toBe(covered);
  });
});

describe("last good fallback", () => {
  const problems: RefreshProblem[] = [];
  const run = (store: LastGoodStore, load: () => Promise<unknown>) =>
    withLastGood(
      store,
      "k[]",
      load,
      (p) => problems.push(p),
      () => {},
    );

  it.each([
    ["a 503", () => apiErrorFrom(503, undefined, true), true],
    ["a 429", () => apiErrorFrom(429, undefined, true), true],
    ["no answer", () => apiErrorFrom(500, undefined, true), true],
    ["a 404", () => apiErrorFrom(404, { code: "not_found" }, true), false],
    ["an ended session", () => new SessionEndedError(), false],
    ["a plain error", () => new Error("bug"), false],
  ])("a refresh failing with %s keeps the data: %j", async (_name, makeError, kept) => {
    problems.length = 0;
    const store = new LastGoodStore();
    expect(await run(store, async () => "first")).toBe("first");
    const error = makeError();
    const refresh = run(store, () => Promise.reject(error));
    if (kept) {
      await expect(refresh).resolves.toBe("first");
      expect(problems).toHaveLength(1);
      expect(problems[0].error).toBe(error);
    } else {
      await expect(refresh).rejects.toBe(error);
      expect(problems).toHaveLength(0);
    }
  });

  it("a page that never loaded shows the failure", async () => {
    const error = apiErrorFrom(503, undefined, true);
    await expect(run(new LastGoodStore(), () => Promise.reject(error))).rejects.toBe(error);
  });

  it("holds at most its limit, least recently used dropped first", () => {
    const store = new LastGoodStore(2);
    store.set("a", 1);
    store.set("b", 2);
    store.get("a");
    store.set("c", 3);
    expect([store.get("a")?.value, store.get("b"), store.get("c")?.value]).toEqual([
      1,
      undefined,
      3,
    ]);
  });
});

describe("memoWithExpiry", () => {
  it("reuses a young promise, reloads an old one and forgets a rejection", async () => {
    let now = 0;
    const memo = memoWithExpiry<number>(2, 1000, () => now);
    let loads = 0;
    const load = () => Promise.resolve(++loads);
    await memo.read("a", load);
    now = 999;
    expect(await memo.read("a", load)).toBe(1);
    now = 2000;
    expect(await memo.read("a", load)).toBe(2);
    await expect(memo.read("b", () => Promise.reject(new Error("x")))).rejects.toThrow();
    expect(await memo.read("b", load)).toBe(3);
  });
});

describe("expanded listings", () => {
  const page = (name: string) => ({ items: [name], nextCursor: null });
  function setup() {
    let now = 0;
    const calls: string[] = [];
    const listing = expandedListing<{ folderId: string | null }, string>({
      loadPage: async (a) => (calls.push(`page ${a.folderId}`), page(`page of ${a.folderId}`)),
      expand: async (a) => {
        calls.push(`expand ${a.folderId}`);
        return [null, "a", "b", "c"].map((f) => ({ folderId: f, page: page(`expanded ${f}`) }));
      },
      reExpand: () => false,
      now: () => now,
    });
    return { listing, calls, tick: (ms: number) => (now += ms) };
  }

  it("opens a folder three levels deep with one request and its parent within 120 s with none", async () => {
    const { listing, calls, tick } = setup();
    expect((await listing.read({ folderId: "c" })).items).toEqual(["expanded c"]);
    tick(60000);
    expect((await listing.read({ folderId: "b" })).items).toEqual(["expanded b"]);
    expect(calls).toEqual(["expand c"]);
  });

  it("uses each cached page once, then loads plainly for an expanded folder", async () => {
    const { listing, calls } = setup();
    await listing.read({ folderId: "c" });
    await listing.read({ folderId: "b" });
    await listing.read({ folderId: "b" });
    expect(calls).toEqual(["expand c", "page b"]);
  });

  it("does not use a cached page older than 120 s", async () => {
    const { listing, calls, tick } = setup();
    await listing.read({ folderId: "c" });
    tick(120001);
    expect(listing.arrived({ folderId: "a" })).toBe(false);
    await listing.read({ folderId: "a" });
    expect(calls).toEqual(["expand c", "page a"]);
  });

  it("never serves pages of an expansion that was in flight when the tree changed", async () => {
    // A prefetch of folder "c" is answered with the state from before a rename at the top.
    let answer: (
      v: { folderId: string | null; page: ReturnType<typeof page> }[],
    ) => void = () => {};
    const calls: string[] = [];
    const listing = expandedListing<{ folderId: string | null }, string>({
      loadPage: async (a) => (calls.push(`page ${a.folderId}`), page(`fresh ${a.folderId}`)),
      expand: (a) => {
        calls.push(`expand ${a.folderId}`);
        return new Promise((resolve) => (answer = resolve));
      },
      reExpand: () => true,
    });
    listing.prefetch({ folderId: "c" });
    listing.clear();
    const top = listing.read({ folderId: null });
    answer([null, "c"].map((f) => ({ folderId: f, page: page(`before the rename ${f}`) })));
    await vi.waitFor(() => expect(calls).toContain("expand null"));
    answer([{ folderId: null, page: page("after the rename null") }]);
    expect((await top).items).toEqual(["after the rename null"]);
    expect(listing.arrived({ folderId: "c" })).toBe(false);
    expect(calls).toEqual(["expand c", "expand null"]);
  });

  it("fails when the expansion leaves out the folder asked for", async () => {
    const listing = expandedListing<{ folderId: string | null }, string>({
      loadPage: async () => page("x"),
      expand: async () => [{ folderId: "other", page: page("x") }],
      reExpand: () => true,
    });
    await expect(listing.read({ folderId: "c" })).rejects.toThrow(
      "The expanded listing did not include the folder asked for",
    );
  });
});
