// Input recognition of the controller: coalescing, taps, pinches, keys and
// the readout text.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { paths } from "./paths.mjs";

const { web } = paths();
const { Coalescer, Pinch, TapTracker, hudText, keyAction, nextFrameMs } = await import(
  join(web, "input.mjs")
);

const move = (x) => ({ type: "pointer", kind: "move", x, y: 0, timeStamp: x });
const pinch = (dx, scale) => ({ type: "gesture", x: 0, y: 0, dx, dy: 0, scale });

test("moves and pinch steps are coalesced until a frame or another message", () => {
  const sent = [];
  const c = new Coalescer((m) => sent.push(m));
  c.move("mouse", move(1));
  c.move("mouse", move(2));
  assert.deepEqual(sent, []);
  c.other({ type: "resetView" });
  assert.deepEqual(sent, [move(2), { type: "resetView" }]);
  sent.length = 0;
  c.move("mouse", move(3));
  c.move("touch", move(4)); // another source: the held one goes first
  c.flush();
  assert.deepEqual(sent, [move(3), move(4)]);
  sent.length = 0;
  c.pinch(pinch(2, 1.5));
  c.pinch(pinch(3, 2));
  c.flush();
  assert.equal(sent.length, 1);
  assert.equal(sent[0].dx, 5);
  assert.equal(sent[0].scale, 3);
  c.flush();
  assert.equal(sent.length, 1);
});

test("taps and double taps", () => {
  const cases = [
    { ms: 300, moved: 10, tap: true },
    { ms: 350, moved: 0, tap: false },
    { ms: 100, moved: 11, tap: false },
  ];
  for (const c of cases) {
    assert.equal(new TapTracker().finish(0, c.ms, c.moved, 0, 0).tap, c.tap, JSON.stringify(c));
  }
  const t = new TapTracker();
  assert.deepEqual(t.finish(0, 100, 0, 10, 10), { tap: true, doubleTap: false });
  // 250 ms and 20 px later: a double tap.
  assert.deepEqual(t.finish(300, 350, 0, 22, 26), { tap: true, doubleTap: true });
  // Too far apart in time or space: no double tap.
  const u = new TapTracker();
  u.finish(0, 100, 0, 0, 0);
  assert.equal(u.finish(400, 450, 0, 0, 0).doubleTap, false);
  const v = new TapTracker();
  v.finish(0, 100, 0, 0, 0);
  assert.equal(v.finish(150, 200, 0, 31, 0).doubleTap, false);
});

test("a pinch reports the midpoint's movement and the ratio of spreads", () => {
  const p = new Pinch([0, 0], [100, 0]);
  const step = p.step([10, 0], [210, 0]);
  assert.deepEqual(step, { type: "gesture", x: 110, y: 0, dx: 60, dy: 0, scale: 2 });
  assert.equal(p.step([10, 0], [210, 0]), null);
});

test("keys", () => {
  const key = (k, extra = {}) => ({
    key: k,
    altKey: false,
    ctrlKey: false,
    metaKey: false,
    isComposing: false,
    ...extra,
  });
  assert.deepEqual(keyAction(key("ArrowLeft"), false, 50, 40).message, {
    type: "gesture",
    x: 50,
    y: 40,
    dx: 48,
    dy: 0,
    scale: 1,
  });
  assert.equal(keyAction(key("ArrowDown"), false, 0, 0).message.dy, -48);
  assert.equal(keyAction(key("+"), false, 0, 0).message.deltaY, -200);
  assert.equal(keyAction(key("_"), false, 0, 0).message.deltaY, 200);
  assert.deepEqual(keyAction(key("Home"), false, 0, 0).message, { type: "resetView" });
  assert.equal(keyAction(key("Escape"), true, 0, 0).kind, "blur");
  assert.equal(keyAction(key("Home"), true, 0, 0).kind, "swallow");
  assert.equal(keyAction(key("ArrowLeft", { ctrlKey: true }), false, 0, 0).kind, "ignore");
  assert.equal(keyAction(key("a"), false, 0, 0).kind, "ignore");
});

test("readout text and frame time", () => {
  assert.equal(hudText(16.7, undefined, 10, 3), "60 fps · 16.7 ms · 10 nodes · 3 links");
  assert.equal(hudText(20, 52428800, 1, 0), "50 fps · 20.0 ms · 50 MB · 1 nodes · 0 links");
  assert.equal(hudText(0.5, 2147483648, 1, 0), "1000 fps · 0.5 ms · 2.00 GB · 1 nodes · 0 links");
  assert.ok(Math.abs(nextFrameMs(16.7, 36.7) - 17.7) < 1e-9);
  assert.ok(Math.abs(nextFrameMs(16.7, 1000) - (16.7 + (250 - 16.7) * 0.05)) < 1e-9);
});
