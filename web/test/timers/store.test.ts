import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../memoryStorage";
import * as S from "../../src/timers/store";
import { finishRun } from "../../src/timers/finish";
import type { SaveRequest } from "../../src/timers/saving";
import { alarmLock, lockRetryMs } from "../../src/timers/alarmLock";

const t0 = Date.UTC(2026, 0, 5, 9, 0, 0);
const target = {
  kind: "metric" as const,
  metricId: "m1",
  metricName: "Reading",
  factor: 60,
  offset: 0,
};

beforeEach(() => {
  (globalThis as { localStorage?: Storage }).localStorage = new MemoryStorage();
  S.resetMemory();
  vi.useFakeTimers();
  vi.setSystemTime(t0);
});
afterEach(() => vi.useRealTimers());

describe("the stored run", () => {
  it("raises the alarm once at a phase boundary and clears it on a change", () => {
    S.start({ kind: "pomodoro", target }, t0);
    expect(S.tick(t0 + 60_000)).toBeNull();
    expect(S.tick(t0 + 25 * 60_000)).toBe("short");
    expect(S.readAlarm()).toBe("short");
    expect(S.tick(t0 + 25 * 60_000 + 250)).toBeNull();
    S.pause(t0 + 26 * 60_000);
    expect(S.readAlarm()).toBeNull();
  });

  it("never undoes another tab's pause or discard", () => {
    S.start({ kind: "countdown", seconds: 60 }, t0);
    // Another tab pauses: the stored text changes under this one.
    const other = JSON.parse(localStorage.getItem(S.runKey)!);
    other.watch = { accumulatedMs: 10_000, startedAt: null };
    localStorage.setItem(S.runKey, JSON.stringify(other));
    expect(S.tick(t0 + 70_000)).toBeNull();
    expect(S.readRun()!.watch).toEqual({ accumulatedMs: 10_000, startedAt: null });
    localStorage.removeItem(S.runKey);
    expect(S.tick(t0 + 80_000)).toBeNull();
    expect(S.readRun()).toBeNull();
  });

  it("starts only when no run exists, and raises done", () => {
    S.start({ kind: "countdown", seconds: 60 }, t0);
    S.start({ kind: "stopwatch" }, t0 + 1);
    expect(S.readRun()!.kind).toBe("countdown");
    expect(S.tick(t0 + 61_000)).toBe("done");
    S.discard();
    expect([S.readRun(), S.readAlarm()]).toEqual([null, null]);
  });
});

describe("saving once", () => {
  it("keeps one save id across a lost answer, a retry and a changed run", async () => {
    S.start({ kind: "stopwatch", target }, t0);
    const sent: SaveRequest[] = [];
    let ids = 0;
    const newId = () => `id-${++ids}`;
    const lost = async (r: SaveRequest) => {
      sent.push(r);
      throw new TypeError("Failed to fetch");
    };
    const first = await finishRun(lost, () => t0 + 1_500_000, newId);
    expect(first.outcome).toBe("failed");
    expect(S.readRun()!.saveId).toBe("id-1");
    expect(S.readRun()!.watch.startedAt).toBeNull();
    // Resumed and finished later: same id, the larger value.
    S.resume(t0 + 1_600_000);
    const done = await finishRun(
      async (r) => (sent.push(r), { id: "e1", metricId: "m1" }),
      () => t0 + 1_660_000,
      newId,
    );
    expect(done).toMatchObject({ outcome: "saved", seconds: 1560, place: "Reading" });
    expect(sent.map((r) => [r.body.requestId, (r.body as { value: number }).value])).toEqual([
      ["id-1", 25],
      ["id-1", 26],
    ]);
    expect(S.readRun()).toBeNull();
  });

  it("saves nothing for a run without a target or a second", async () => {
    const send = vi.fn();
    S.start({ kind: "stopwatch", target }, t0);
    expect(
      await finishRun(
        send,
        () => t0 + 800,
        () => "x",
      ),
    ).toEqual({ outcome: "removed" });
    S.start({ kind: "stopwatch" }, t0);
    expect(
      await finishRun(
        send,
        () => t0 + 80_000,
        () => "x",
      ),
    ).toEqual({ outcome: "removed" });
    expect(send).not.toHaveBeenCalled();
  });

  it("sends a card's save to the project instead under the same id", async () => {
    const card = {
      kind: "project" as const,
      projectId: "p",
      projectName: "House",
      itemId: "c",
      itemTitle: null,
    };
    S.start({ kind: "stopwatch", target: card }, t0);
    const sent: SaveRequest[] = [];
    await finishRun(
      async (r) => (sent.push(r), Promise.reject(new Error("Card not found"))),
      () => t0 + 60_000,
      () => "a",
    );
    const saved = await finishRun(
      async (r) => (sent.push(r), { id: "e", metricId: "t" }),
      () => t0 + 90_000,
      () => "b",
      true,
    );
    expect(saved).toMatchObject({ outcome: "saved", place: "House" });
    expect(sent.map((r) => r.body)).toEqual([
      { seconds: 60, projectItemId: "c", requestId: "a" },
      { seconds: 60, requestId: "a" },
    ]);
  });
});

describe("the alarm lock", () => {
  it.each([
    [1, 1000],
    [2, 2000],
    [3, 4000],
    [5, 16000],
    [6, 30000],
    [9, 30000],
  ])("after %i failures retries in %i ms", (n, ms) => expect(lockRetryMs(n)).toBe(ms));

  it("owns without lock support, and after five failed requests", async () => {
    expect(alarmLock(undefined).isOwner()).toBe(true);
    const delays: number[] = [];
    const later = (f: () => void, ms: number) => {
      delays.push(ms);
      queueMicrotask(f);
    };
    const failing = { request: vi.fn(() => Promise.reject(new Error("denied"))) };
    const lock = alarmLock(failing as unknown as LockManager, () => {}, later);
    for (let i = 0; i < 30 && delays.length < 5; i++) await Promise.resolve();
    expect(delays.slice(0, 5)).toEqual([1000, 2000, 4000, 8000, 16000]);
    expect(lock.isOwner()).toBe(true);
    lock.stop();
  });

  it("the tab that claims steals it from the holder", async () => {
    // A minimal exclusive lock manager with stealing.
    let holder: { reject: (e: unknown) => void } | null = null;
    const queue: (() => void)[] = [];
    const manager = {
      request(_name: string, options: LockOptions, callback: () => Promise<void>) {
        return new Promise<void>((resolve, reject) => {
          const grant = () => {
            holder = { reject };
            callback().then(() => {
              holder = null;
              queue.shift()?.();
              resolve();
            });
          };
          if (options.steal) {
            holder?.reject(new DOMException("stolen", "AbortError"));
            grant();
          } else if (!holder) grant();
          else {
            queue.push(grant);
            options.signal?.addEventListener("abort", () => {
              const i = queue.indexOf(grant);
              if (i >= 0) queue.splice(i, 1);
              reject(new DOMException("aborted", "AbortError"));
            });
          }
        });
      },
    };
    const a = alarmLock(manager as unknown as LockManager);
    const b = alarmLock(manager as unknown as LockManager);
    await Promise.resolve();
    expect([a.isOwner(), b.isOwner()]).toEqual([true, false]);
    b.claim();
    for (let i = 0; i < 5; i++) await Promise.resolve();
    expect([a.isOwner(), b.isOwner()]).toEqual([false, true]);
    a.claim();
    for (let i = 0; i < 5; i++) await Promise.resolve();
    expect([a.isOwner(), b.isOwner()]).toEqual([true, false]);
  });
});
