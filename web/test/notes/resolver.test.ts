import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createResolver } from "../../src/notes/resolver";
import type { Resolved } from "../../src/notes/types";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("linked-note resolver", () => {
  it("batches lookups for 60 ms and asks in chunks of 200", async () => {
    const calls: string[][] = [];
    const r = createResolver(async (ids) => {
      calls.push(ids);
      return ids.map((id) => ({ id: id.toUpperCase(), title: `t-${id}`, trashed: id === "id7" }));
    });
    for (let i = 0; i < 450; i++) r.lookup(`ID${i}`);
    r.lookup("id1");
    await vi.advanceTimersByTimeAsync(59);
    expect(calls).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls.map((c) => c.length)).toEqual([200, 200, 50]);
    expect(r.lookup("Id1")).toEqual({ kind: "live", title: "t-id1" });
    expect(r.lookup("id7")).toEqual({ kind: "trashed", title: "t-id7" });
  });

  it("marks ids the service leaves out as missing", async () => {
    const r = createResolver(async () => [] as Resolved[]);
    r.lookup("gone");
    await vi.advanceTimersByTimeAsync(60);
    expect(r.lookup("gone")).toEqual({ kind: "missing" });
  });

  it("re-asks for every known and in-flight id on invalidation and drops older answers", async () => {
    const answers: ((r: Resolved[]) => void)[] = [];
    const calls: string[][] = [];
    const r = createResolver(
      (ids) =>
        new Promise<Resolved[]>((resolve) => {
          calls.push(ids);
          answers.push(resolve);
        }),
    );
    r.lookup("a");
    await vi.advanceTimersByTimeAsync(60);
    r.invalidate();
    await vi.advanceTimersByTimeAsync(60);
    expect(calls).toEqual([["a"], ["a"]]);
    answers[1]([{ id: "a", title: "new", trashed: false }]);
    await vi.advanceTimersByTimeAsync(0);
    answers[0]([{ id: "a", title: "old", trashed: false }]);
    await vi.advanceTimersByTimeAsync(0);
    expect(r.lookup("a")).toEqual({ kind: "live", title: "new" });
  });
});
