import { describe, expect, it } from "vitest";
import { createSender, cutBatches, type Batch } from "../src/lib/core/telemetry/sender";

function sender() {
  const sent: { batch: Batch; hiding: boolean }[] = [];
  const timers: { fn: () => void; ms: number }[] = [];
  let clearedCount = 0;
  const s = createSender({
    version: "1.2.3",
    transport: (body, hiding) => {
      sent.push({ batch: JSON.parse(body), hiding });
    },
    setTimer: (fn, ms) => timers.push({ fn, ms }),
    clearTimer: () => void clearedCount++,
    now: () => "2026-01-01T00:00:00.000Z",
  });
  return { s, sent, timers, cleared: () => clearedCount };
}

const error = (i: number, stack = "") => ({ kind: "error", message: `e${i}`, stack });

describe("telemetry sender", () => {
  it("sends 25 errors in a burst as two batches at once, without waiting 5 seconds", async () => {
    const { s, sent, cleared } = sender();
    for (let i = 0; i < 25; i++) s.telemetry(error(i));
    await Promise.resolve();
    expect(sent.map((x) => x.batch.telemetry.length)).toEqual([20, 5]);
    expect(sent[0].batch.version).toBe("1.2.3");
    expect(cleared()).toBe(1);
  });

  it("cuts 25 waiting errors into 20 and 5 in one send", () => {
    const batches = cutBatches(
      [],
      Array.from({ length: 25 }, (_, i) => error(i)),
    );
    expect(batches.map((b) => b.telemetry.length)).toEqual([20, 5]);
  });

  it("waits 5 seconds for a single item, with one timer at a time", () => {
    const { s, sent, timers } = sender();
    s.event({ name: "a" });
    s.event({ name: "b" });
    expect(sent).toHaveLength(0);
    expect(timers).toHaveLength(1);
    timers[0].fn();
    expect(sent[0].batch.events).toEqual([{ name: "a" }, { name: "b" }]);
  });

  it("drops an item whose JSON exceeds 59800 bytes and sends the others", () => {
    const batches = cutBatches(
      [{ name: "big", props: { x: "x".repeat(59800) } }, { name: "small" }],
      [],
    );
    expect(batches).toEqual([{ events: [{ name: "small" }], telemetry: [] }]);
  });

  it("keeps each batch within 60000 bytes", () => {
    const items = Array.from({ length: 6 }, (_, i) => ({
      kind: "error",
      message: `m${i}`,
      stack: "s".repeat(15000),
    }));
    const batches = cutBatches([], items);
    expect(batches.map((b) => b.telemetry.length)).toEqual([3, 3]);
    for (const b of batches)
      expect(
        new TextEncoder().encode(JSON.stringify({ version: "x", sentAt: "x", ...b })).length,
      ).toBeLessThan(60000);
  });

  it("takes events first and still fills telemetry with the budget left", () => {
    const events = Array.from({ length: 25 }, (_, i) => ({ name: `e${i}` }));
    const batches = cutBatches(events, [error(1)]);
    expect(batches.map((b) => [b.events.length, b.telemetry.length])).toEqual([
      [20, 1],
      [5, 0],
    ]);
  });

  it("flushes everything on hide and tells the transport", () => {
    const { s, sent } = sender();
    s.telemetry(error(1));
    s.flush(true);
    expect(sent).toEqual([
      { batch: expect.objectContaining({ telemetry: [error(1)] }), hiding: true },
    ]);
    expect(s.waiting()).toBe(0);
  });

  it("ignores a failing transport", () => {
    const s = createSender({
      version: "x",
      transport: () => Promise.reject(new Error("offline")),
      setTimer: () => 0,
    });
    s.telemetry(error(1));
    expect(() => s.flush()).not.toThrow();
  });
});

describe("error reports", async () => {
  const { errorItem, normaliseError, visitSource } =
    await import("../src/lib/core/telemetry/index");

  it("cuts a 70 KB stack to 8000 characters and the report still goes out", () => {
    const e = new Error("m".repeat(1500));
    e.stack = "s".repeat(70000);
    const item = errorItem(e);
    expect(item.stack).toHaveLength(8000);
    expect(item.message).toHaveLength(1000);
    expect(cutBatches([], [item])[0].telemetry).toEqual([item]);
  });

  it("turns a value that is not an error into one", () => {
    expect(normaliseError(42).message).toBe("42");
    expect(errorItem("boom", "f".repeat(32)).traceId).toBe("f".repeat(32));
  });

  it.each([
    [
      "https://app.example/?utm_source=newsletter",
      "",
      {
        referrerHost: null,
        utm: { source: "newsletter", medium: null, campaign: null, term: null, content: null },
      },
    ],
    ["https://app.example/notes", "https://app.example/", { referrerHost: null, utm: null }],
    [
      "https://app.example/",
      "https://search.example/q",
      { referrerHost: "search.example", utm: null },
    ],
  ])("first page view of %j from %j", (href, referrer, expected) => {
    expect(visitSource(href, referrer)).toEqual(expected);
  });
});
