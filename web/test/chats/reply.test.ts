import { describe, expect, it } from "vitest";
import { asDeleteRequest, clientPart, pathTo, reduce, toolLine, type StreamState } from "../../src/chats/reply";
import type { Message } from "../../src/chats/types";

const run = (events: { type: string; [k: string]: unknown }[]): StreamState =>
  events.reduce(reduce, { ended: false } as StreamState);

const start = { type: "start", chatId: "c", userMessageId: "u", messageId: "m" };

describe("the stream's event reducer", () => {
  it.each([
    ["text before start is ignored", [{ type: "text-delta", id: "t", delta: "x" }], undefined],
    [
      "deltas join into their part",
      [
        start,
        { type: "text-start", id: "t" },
        { type: "text-delta", id: "t", delta: "He" },
        { type: "text-delta", id: "t", delta: "llo" },
      ],
      "Hello",
    ],
    [
      "a delta without a start makes its part",
      [start, { type: "text-delta", id: "t", delta: "x" }],
      "x",
    ],
    [
      "unknown types are ignored",
      [start, { type: "ping" }, { type: "text-delta", id: "t", delta: "y" }],
      "y",
    ],
  ])("%s", (_name, events, text) => {
    const s = run(events);
    const part = s.reply?.parts[0];
    expect(part && part.kind === "text" ? part.text : undefined).toBe(text);
  });

  it("finish and error close the text parts and settle the reply", () => {
    const open = [
      start,
      { type: "text-start", id: "t" },
      { type: "text-delta", id: "t", delta: "a" },
    ];
    const done = run([...open, { type: "finish", status: "cancelled" }]);
    expect(done.ended).toBe(true);
    expect(done.reply?.status).toBe("cancelled");
    expect(done.reply?.parts[0]).toMatchObject({ streaming: false });
    const failed = run([...open, { type: "error", errorText: "No" }]);
    expect([failed.reply?.status, failed.reply?.error]).toEqual(["error", "No"]);
  });

  it("tool parts run, then finish or fail", () => {
    const s = run([
      start,
      { type: "tool-input-available", toolCallId: "a", toolName: "get_current_time", input: {} },
      { type: "tool-input-available", toolCallId: "b", toolName: "create_note", input: {} },
      { type: "tool-output-available", toolCallId: "a", output: { now: "x" } },
      { type: "tool-output-error", toolCallId: "b", errorText: "Bad" },
    ]);
    expect(s.reply?.parts.map((p) => (p.kind === "tool" ? p.state : ""))).toEqual([
      "done",
      "error",
    ]);
  });
});

describe("stored parts and paths", () => {
  const tool = { toolCallId: "a", toolName: "get_note", input: {}, output: null, isError: false };
  it.each([
    [tool, true, "running", undefined],
    [tool, false, "error", "This action did not finish."],
    [{ ...tool, output: { x: 1 }, isError: true }, false, "error", '{"x":1}'],
    [{ ...tool, output: "ok" }, false, "done", undefined],
  ])("a stored tool part becomes its state", (part, streaming, state, errorText) => {
    const p = clientPart(part, 0, streaming);
    expect(p).toMatchObject({ kind: "tool", state, ...(errorText ? { errorText } : {}) });
  });

  it("walks from the root to the leaf", () => {
    const m = (id: string, parentId: string | null) => ({ id, parentId }) as Message;
    const all = [m("a", null), m("b", "a"), m("c", "a"), m("d", "c")];
    expect(pathTo(all, "d").map((x) => x.id)).toEqual(["a", "c", "d"]);
    expect(pathTo(all, null)).toEqual([]);
  });

  it("tells delete requests and tool lines", () => {
    expect(asDeleteRequest({ confirmationId: "x", summary: "s", status: "deleted" })).toBeTruthy();
    expect(asDeleteRequest({ id: "x" })).toBeUndefined();
    const t = { kind: "tool" as const, key: "k", name: "make_thing", input: {} };
    expect(toolLine({ ...t, state: "running" })).toBe("Running make thing…");
    expect(toolLine({ ...t, state: "error", errorText: "No." })).toBe("make thing failed. No.");
    expect(toolLine({ ...t, state: "done" })).toBe("Ran make thing");
  });
});
