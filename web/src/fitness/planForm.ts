/** The plan form's model: items with sets, the checks on saving and the payload. */
import type { Exercise, Plan, PlanInput } from "./types";

export interface FormSet {
  mode: "reps" | "duration";
  value: number | null;
  weight: number | null;
  rest: number | null;
}
export interface FormItem {
  exercise: Exercise | null;
  sets: FormSet[];
}

export const newSet = (measure: "reps" | "duration"): FormSet =>
  measure === "duration"
    ? { mode: "duration", value: 600, weight: null, rest: 60 }
    : { mode: "reps", value: 10, weight: null, rest: 60 };

/** "Add set" copies the exercise's last set. */
export const addSet = (item: FormItem): FormItem => ({
  ...item,
  sets: [
    ...item.sets,
    item.sets.length
      ? { ...item.sets[item.sets.length - 1]! }
      : newSet(item.exercise?.measure ?? "reps"),
  ],
});

export const itemsOfPlan = (p: Plan): FormItem[] =>
  [...p.exercises]
    .sort((a, b) => a.position - b.position)
    .map((e) => ({
      exercise: e.exercise,
      sets: [...e.sets]
        .sort((a, b) => a.position - b.position)
        .map((s) => ({
          mode: s.durationSeconds !== null ? "duration" : "reps",
          value: s.durationSeconds ?? s.repetitions,
          weight: s.weightKg,
          rest: s.restSeconds,
        })),
    }));

/** Every problem with the form, together; the name's first. */
export function checkPlan(name: string, items: FormItem[]): { name?: string; list: string[] } {
  const out: { name?: string; list: string[] } = { list: [] };
  if (!name.trim()) out.name = "Give the plan a name.";
  if (items.length === 0) out.list.push("Add at least one exercise.");
  const total = items.reduce((n, i) => n + i.sets.length, 0);
  if (total > 200) out.list.push(`A plan can hold at most 200 sets (this one has ${total}).`);
  items.forEach((item, i) => {
    const label = item.exercise?.name ?? `Exercise ${i + 1}`;
    if (!item.exercise) out.list.push(`Pick an exercise for item ${i + 1}.`);
    if (item.sets.length === 0) out.list.push(`${label} needs at least one set.`);
    item.sets.forEach((s, j) => {
      const named = `${label}, set ${j + 1}`;
      if (s.value === null || !Number.isInteger(s.value) || s.value < 1)
        out.list.push(
          `${named}: ${s.mode === "duration" ? "duration" : "reps"} must be a whole number of at least 1.`,
        );
      if (s.weight !== null && s.weight < 0) out.list.push(`${named}: weight cannot be negative.`);
      if (s.rest === null || s.rest < 0 || s.rest > 3600)
        out.list.push(`${named}: rest must be 0-3600 seconds.`);
    });
  });
  return out;
}

export function planPayload(name: string, notes: string, items: FormItem[]): PlanInput {
  return {
    name: name.trim(),
    notes: notes.trim(),
    exercises: items.map((i) => ({
      exerciseId: i.exercise!.id,
      sets: i.sets.map((s) => ({
        ...(s.mode === "duration" ? { durationSeconds: s.value! } : { repetitions: s.value! }),
        ...(s.weight !== null && s.weight > 0 ? { weightKg: s.weight } : {}),
        restSeconds: s.rest ?? 0,
      })),
    })),
  };
}
