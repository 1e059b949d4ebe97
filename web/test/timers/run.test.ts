import { describe, expect, it } from "vitest";
import * as R from "../../src/timers/run";
import { nextBoundary } from "../../src/timers/boundary";

const min = 60_000;
const t0 = Date.UTC(2026, 0, 5, 9, 0, 0);
const pomodoro = (at = t0) => R.createRun({ kind: "pomodoro", config: R.defaultConfig }, at);
const countdown = (seconds: number, at = t0) => R.createRun({ kind: "countdown", seconds }, at);

describe("the run over time", () => {
  it("replays a pomodoro left 2 h 20 min phase by phase", () => {
    const now = t0 + 140 * min;
    const run = R.settle(pomodoro(), now);
    expect([run.phase, run.round, run.banked]).toEqual(["focus", 1, 6000]);
    expect(run.watch.startedAt).toBe(t0 + 130 * min);
    expect(R.recordedSeconds(run, now)).toBe(6600);
    expect(R.runLabel(run)).toBe("Focus · 1 of 4");
    expect(R.clockText(R.shownSeconds(run, now))).toBe("15:00");
  });

  it.each([
    ["focus after 10 min banks 600 s", 10 * min, 600, "short"],
    ["a break banks nothing", 25 * min + 2 * min, 1500, "focus"],
  ])("skipping %s", (_name, after, banked, phase) => {
    const run = R.skipPhase(pomodoro(), t0 + after);
    expect(run.banked).toBe(banked);
    expect(run.phase).toBe(phase);
    expect(run.watch).toEqual({ accumulatedMs: 0, startedAt: t0 + after });
  });

  it("adds a minute to a finished countdown and records 660 s", () => {
    const ended = R.settle(countdown(600), t0 + 11 * min);
    expect(ended.done).toBe(true);
    expect(R.runLabel(ended)).toBe("Time's up");
    expect(R.resume(ended, t0 + 11 * min)).toBe(ended);
    const more = R.addSeconds(ended, 60, t0 + 12 * min);
    expect(more.done).toBe(false);
    expect(R.clockText(R.shownSeconds(more, t0 + 12 * min))).toBe("01:00");
    expect(R.recordedSeconds(more, t0 + 20 * min)).toBe(660);
  });

  it("pauses and resumes without counting the pause", () => {
    let run = R.createRun({ kind: "stopwatch" }, t0);
    run = R.pause(run, t0 + 90_500);
    expect(R.runLabel(run)).toBe("Stopwatch · Paused");
    run = R.resume(run, t0 + 10 * min);
    expect(R.shownSeconds(run, t0 + 10 * min + 30_000)).toBe(120);
    expect(R.clockText(R.shownSeconds(run, t0 + 3_600_000 + 10 * min))).toBe("1:01:30");
  });

  it.each([
    ["a stopwatch at 0.8 s", R.createRun({ kind: "stopwatch" }, t0), 800, 0],
    ["a countdown past its end", countdown(60), 5 * min, 60],
    [
      "a long break",
      R.skipPhase(
        R.createRun({ kind: "pomodoro", config: { ...R.defaultConfig, rounds: 1 } }, t0),
        t0 + min,
      ),
      2 * min,
      60,
    ],
    ["a stopwatch of 8 days", R.createRun({ kind: "stopwatch" }, t0), 8 * 86_400_000, 604800],
  ])("records %s", (_name, run, after, seconds) => {
    expect(R.recordedSeconds(run, t0 + after)).toBe(seconds);
  });

  it("labels phases and progress", () => {
    const run = pomodoro();
    const brk = R.settle(run, t0 + 26 * min);
    expect(R.runLabel(brk)).toBe("Short break");
    expect(R.progress(brk, t0 + 26 * min)).toBeCloseTo(0.2);
    expect(R.runLabel(R.settle(run, t0 + 4 * 25 * min + 3 * 5 * min + 1))).toBe("Long break");
    expect(R.progress(R.createRun({ kind: "stopwatch" }, t0), t0 + min)).toBe(0);
  });

  it("stops settling after 1000 steps", () => {
    const tiny = R.createRun(
      { kind: "pomodoro", config: { focus: 1, short: 1, long: 1, rounds: 1 } },
      t0,
    );
    const run = R.settle(tiny, t0 + 10_000_000);
    expect(run.watch.startedAt).toBe(t0 + 1000 * 1000);
  });
});

describe("reading the stored run", () => {
  const good = {
    ...pomodoro(),
    target: { kind: "metric", metricId: "m", metricName: "Reading", factor: 60, offset: 0 },
  };
  it.each([
    ["an unknown kind", { ...good, kind: "egg" }],
    ["a metric factor of 0", { ...good, target: { ...good.target, factor: 0 } }],
    ["a countdown without a length", { ...good, kind: "countdown", length: null }],
    ["a text round", { ...good, round: "1" }],
    ["an unknown target", { ...good, target: { kind: "note" } }],
  ])("reads %s as no run", (_name, value) => {
    expect(R.parseRun(JSON.stringify(value))).toBeNull();
  });

  it("reads malformed text as no run and raises counts", () => {
    expect(R.parseRun("{")).toBeNull();
    expect(R.parseRun(null)).toBeNull();
    const read = R.parseRun(
      JSON.stringify({
        ...good,
        round: 0,
        banked: -5,
        done: "yes",
        config: { ...good.config, rounds: 0 },
      }),
    )!;
    expect([read.round, read.banked, read.done, read.config.rounds]).toEqual([1, 0, false, 1]);
    expect(read.saveId).toBeUndefined();
    expect(R.parseRun(JSON.stringify({ ...good, saveId: "abc" }))!.saveId).toBe("abc");
  });

  it("turns 1500 s into 25 for a minutes metric", () => {
    const t = good.target as R.MetricTarget;
    expect(R.metricValue(t, 1500)).toBe(25);
    expect(R.metricValue({ ...t, factor: 1, offset: 10 }, 70)).toBe(60);
  });
});

describe("the next boundary the owner schedules on the audio clock", () => {
  it.each([
    ["a running focus phase", pomodoro(), t0 + 60_000, { alarm: "short", at: t0 + 25 * min }],
    [
      "the last focus of a cycle",
      R.createRun({ kind: "pomodoro", config: { ...R.defaultConfig, rounds: 1 } }, t0),
      t0,
      { alarm: "long", at: t0 + 25 * min },
    ],
    ["a countdown", countdown(90), t0 + 30_000, { alarm: "done", at: t0 + 90_000 }],
    ["a paused countdown", R.pause(countdown(90), t0 + 1000), t0 + 5000, null],
    ["a stopwatch", R.createRun({ kind: "stopwatch" }, t0), t0, null],
  ])("%s", (_name, run, now, expected) => {
    expect(nextBoundary(run, now)).toEqual(expected);
  });
});
