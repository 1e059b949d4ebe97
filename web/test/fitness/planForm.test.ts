import { describe, expect, it } from "vitest";
import { addSet, checkPlan, newSet, planPayload, type FormItem } from "../../src/fitness/planForm";
import { fetchExercisesByIds } from "../../src/fitness/ids";
import type { Exercise } from "../../src/fitness/types";

const ex = (id: string, measure: "reps" | "duration" = "reps") =>
  ({ id, name: id, measure }) as Exercise;

describe("plan form", () => {
  it("205 sets are refused before any request", () => {
    const items: FormItem[] = Array.from({ length: 5 }, (_, i) => ({
      exercise: ex(`e${i}`),
      sets: Array.from({ length: 41 }, () => newSet("reps")),
    }));
    expect(checkPlan("P", items).list).toEqual([
      "A plan can hold at most 200 sets (this one has 205).",
    ]);
  });
  it("lists every problem together", () => {
    const out = checkPlan(" ", [
      { exercise: null, sets: [{ mode: "duration", value: 0, weight: -1, rest: 3601 }] },
      { exercise: ex("Squat"), sets: [] },
    ]);
    expect(out.name).toBe("Give the plan a name.");
    expect(out.list).toEqual([
      "Pick an exercise for item 1.",
      "Exercise 1, set 1: duration must be a whole number of at least 1.",
      "Exercise 1, set 1: weight cannot be negative.",
      "Exercise 1, set 1: rest must be 0-3600 seconds.",
      "Squat needs at least one set.",
    ]);
    expect(checkPlan("P", []).list).toEqual(["Add at least one exercise."]);
  });
  it("a weight of 0 is sent without weightKg", () => {
    const body = planPayload(" P ", " n ", [
      {
        exercise: ex("a"),
        sets: [
          { mode: "reps", value: 8, weight: 0, rest: 90 },
          { mode: "duration", value: 30, weight: 10, rest: 0 },
        ],
      },
    ]);
    expect(body).toEqual({
      name: "P",
      notes: "n",
      exercises: [
        {
          exerciseId: "a",
          sets: [
            { repetitions: 8, restSeconds: 90 },
            { durationSeconds: 30, weightKg: 10, restSeconds: 0 },
          ],
        },
      ],
    });
  });
  it("Add set copies the last set; a new set follows the measure", () => {
    const item = {
      exercise: ex("a"),
      sets: [{ mode: "reps" as const, value: 8, weight: 40, rest: 90 }],
    };
    expect(addSet(item).sets).toEqual([item.sets[0], item.sets[0]]);
    expect(newSet("duration")).toEqual({ mode: "duration", value: 600, weight: null, rest: 60 });
    expect(newSet("reps")).toEqual({ mode: "reps", value: 10, weight: null, rest: 60 });
  });
  it("250 ids go in three requests of 100, 100 and 50, de-duplicated and sorted", async () => {
    const ids = Array.from({ length: 250 }, (_, i) => `id-${String(i).padStart(3, "0")}`);
    const asked: string[][] = [];
    const got = await fetchExercisesByIds(
      [...ids].reverse().concat(ids.slice(0, 5)),
      async (chunk) => {
        asked.push(chunk);
        return { items: chunk.map((id) => ex(id)) };
      },
    );
    expect(asked.map((c) => c.length)).toEqual([100, 100, 50]);
    expect(asked.flat()).toEqual(ids);
    expect(got).toHaveLength(250);
  });
});
