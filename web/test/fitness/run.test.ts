import { describe, expect, it } from "vitest";
import {
  adjustRest,
  currentStep,
  defaultGuidance,
  doNow,
  historyRange,
  nextAfter,
  parseGuidance,
  prune,
  restAfter,
  secondsLeft,
  setPayload,
  setText,
  skip,
  stepsOf,
  targetText,
  withLoggedSet,
} from "../../src/fitness/run";
import type { Exercise, SetLog, Workout } from "../../src/fitness/types";

const exercise = (id: string, measure: "reps" | "duration" = "reps"): Exercise => ({
  id,
  accountId: null,
  name: id,
  measure,
  sourceId: id,
  category: null,
  target: null,
  muscleGroup: null,
  equipment: null,
  secondaryMuscles: [],
  instructions: [],
  imageUrl: null,
  gifUrl: null,
  mediaAttribution: null,
});
const log = (id: string, setNumber: number, o: Partial<SetLog> = {}): SetLog => ({
  id,
  setNumber,
  targetRepetitions: 5,
  targetDurationSeconds: null,
  targetWeightKg: 60,
  restSeconds: 90,
  repetitions: null,
  durationSeconds: null,
  weightKg: null,
  completed: false,
  completedAt: null,
  ...o,
});
const workout = (logsA: SetLog[], logsB: SetLog[] = []): Workout => ({
  id: "w",
  planId: null,
  name: "W",
  notes: "",
  startedAt: "2024-01-01T10:00:00.000Z",
  finishedAt: null,
  // Out of position order on purpose: steps follow `position` and `setNumber`.
  exercises: [
    { id: "eb", position: 1, exercise: exercise("bench"), logs: logsB },
    { id: "ea", position: 0, exercise: exercise("squat"), logs: [...logsA].reverse() },
  ],
  nextSet: null,
  setCount: 0,
  completedSetCount: 0,
  volumeKg: 0,
});

describe("steps", () => {
  const w = workout([log("a1", 1), log("a2", 2)], [log("b1", 1)]);
  it.each([
    [{ skipped: [] }, "a1", ["current", "upcoming", "upcoming"]],
    [{ skipped: ["a1"] }, "a2", ["skipped", "current", "upcoming"]],
    [{ skipped: [], focus: "b1" }, "b1", ["upcoming", "upcoming", "current"]],
    [{ skipped: ["b1"], focus: "b1" }, "a1", ["current", "upcoming", "skipped"]],
  ])("adj %j makes %s current", (adj, current, statuses) => {
    const steps = stepsOf(w, adj);
    expect(steps.map((s) => s.id)).toEqual(["a1", "a2", "b1"]);
    expect(steps.map((s) => s.order)).toEqual([1, 2, 3]);
    expect(currentStep(steps)?.id).toBe(current);
    expect(steps.map((s) => s.status)).toEqual(statuses);
  });
  it("next after a step wraps to the first open step before it", () => {
    const steps = stepsOf(
      workout([log("a1", 1), log("a2", 2, { completed: true })], [log("b1", 1)]),
      { skipped: [] },
    );
    expect(nextAfter(steps, "a1")?.id).toBe("b1");
    expect(nextAfter(steps, "b1")?.id).toBe("a1");
    expect(nextAfter(stepsOf(workout([log("a1", 1)]), { skipped: [] }), "a1")).toBeUndefined();
  });
  it("skip, do now, restore and pruning", () => {
    let adj = skip({ skipped: [], focus: "a1" }, "a1");
    expect(adj).toEqual({ skipped: ["a1"] });
    adj = doNow(adj, "a1");
    expect(adj).toEqual({ skipped: [], focus: "a1" });
    adj = skip(doNow({ skipped: [] }, "b1"), "a2");
    expect(adj).toEqual({ skipped: ["a2"], focus: "b1" });
    const steps = stepsOf(workout([log("a1", 1)]), { skipped: [] });
    expect(prune({ skipped: ["a1", "gone"], focus: "gone" }, steps)).toEqual({ skipped: ["a1"] });
  });
});

describe("rests", () => {
  const now = 1_000_000;
  it.each([
    ["a planned set with a set after it", workout([log("a1", 1), log("a2", 2)]), "a1", 90],
    ["the last planned set", workout([log("a1", 1)]), "a1", null],
    [
      "an ad-hoc last set",
      workout([log("x1", 1, { targetRepetitions: null, targetWeightKg: null, restSeconds: 0 })]),
      "x1",
      60,
    ],
    ["an extra set", workout([log("a1", 1)]), undefined, 60],
    ["a rest of 0", workout([log("a1", 1, { restSeconds: 0 }), log("a2", 2)]), "a1", null],
  ])("%s", (_, w, stepId, seconds) => {
    const steps = stepsOf(w, { skipped: [] });
    const rest = restAfter(
      steps,
      steps.find((s) => s.id === stepId),
      now,
    );
    if (seconds === null) expect(rest).toBeNull();
    else
      expect(rest).toEqual({
        endsAt: now + seconds * 1000,
        totalSeconds: seconds,
        afterId: stepId ?? "",
      });
  });
  it("+15s with 5 s left gives 20 s; -15s with 10 s left ends now", () => {
    const r = { endsAt: now + 5000, totalSeconds: 60, afterId: "a" };
    const longer = adjustRest(r, 15, now);
    expect(secondsLeft(longer, now)).toBe(20);
    expect(longer.totalSeconds).toBe(75);
    const shorter = adjustRest({ ...r, endsAt: now + 10_000 }, -15, now);
    expect(shorter.endsAt).toBe(now);
    expect(secondsLeft(shorter, now + 250)).toBe(0);
  });
});

describe("guidance state", () => {
  it.each([
    ['{"rest":null,"adj":{"skipped":[]}}', defaultGuidance()],
    ["not json", defaultGuidance()],
    ['{"rest":null,"adj":{"skipped":[1]},"sound":true}', defaultGuidance()],
    [
      '{"rest":{"endsAt":"x","totalSeconds":1,"afterId":""},"adj":{"skipped":[]},"sound":true}',
      defaultGuidance(),
    ],
    ['{"rest":null,"adj":{"skipped":[],"focus":3},"sound":false}', defaultGuidance()],
    [
      '{"rest":{"endsAt":5,"totalSeconds":60,"afterId":"a"},"adj":{"skipped":["b"],"focus":"c"},"sound":false}',
      {
        rest: { endsAt: 5, totalSeconds: 60, afterId: "a" },
        adj: { skipped: ["b"], focus: "c" },
        sound: false,
      },
    ],
  ])("%s", (text, expected) => expect(parseGuidance(text)).toEqual(expected));
});

describe("texts and payloads", () => {
  it.each([
    [{ repetitions: 8, durationSeconds: null, weightKg: 40 }, "8 reps x 40 kg"],
    [{ repetitions: 8, durationSeconds: null, weightKg: 42.125 }, "8 reps x 42.13 kg"],
    [{ repetitions: null, durationSeconds: 90, weightKg: null }, "1:30"],
    [{ repetitions: null, durationSeconds: null, weightKg: null }, "open set"],
  ])("%j reads %s", (v, text) => expect(setText(v)).toBe(text));
  it("targets", () => expect(targetText(log("a", 1))).toBe("5 reps x 60 kg"));
  it("a weight of 0 is not sent; a duration sends no repetitions", () => {
    expect(setPayload("reps", 8, 0)).toEqual({ repetitions: 8 });
    expect(setPayload("reps", 8, null)).toEqual({ repetitions: 8 });
    expect(setPayload("duration", 30, 12.5)).toEqual({ durationSeconds: 30, weightKg: 12.5 });
  });
  it("an extra set is appended as pending-{n}, never completing an open planned set", () => {
    const w = workout([log("a1", 1)]);
    const after = withLoggedSet(
      w,
      "squat",
      undefined,
      { repetitions: 6, durationSeconds: null, weightKg: null },
      "t",
    );
    const logs = after.exercises.find((e) => e.id === "ea")!.logs;
    expect(logs.map((l) => [l.id, l.completed, l.weightKg])).toEqual([
      ["a1", false, null],
      ["pending-2", true, null],
    ]);
    const planned = withLoggedSet(
      w,
      "squat",
      "a1",
      { repetitions: 5, durationSeconds: null, weightKg: null },
      "t",
    );
    // The target weight never stands in for what was entered.
    expect(planned.exercises.find((e) => e.id === "ea")!.logs[0]).toMatchObject({
      completed: true,
      weightKg: null,
    });
  });
  it("history instants in a zone one hour ahead", () => {
    expect(historyRange("2024-03-01", "2024-03-31", "Etc/GMT-1")).toEqual({
      from: "2024-02-29T23:00:00.000Z",
      to: "2024-03-31T23:00:00.000Z",
    });
    expect(historyRange(undefined, undefined, "UTC")).toEqual({ from: undefined, to: undefined });
  });
});
