/**
 * Guided workout logic without a view: the steps of a workout, the current and next step, the
 * guidance state kept on the device, rests and the texts of targets and done values.
 */
import { Temporal } from "temporal-polyfill";
import { readKey, removeKey, writeKey } from "../lib/core/storage";
import type { Done, SetLog, Workout } from "./types";

export type StepStatus = "done" | "skipped" | "upcoming" | "current";

export interface Step {
  id: string;
  order: number;
  exerciseId: string;
  exerciseName: string;
  measure: "reps" | "duration";
  setNumber: number;
  setCount: number;
  log: SetLog;
  adHoc: boolean;
  status: StepStatus;
}

export interface Rest {
  endsAt: number;
  totalSeconds: number;
  /** The step after which it runs; empty for an extra set. */
  afterId: string;
}

export interface Guidance {
  rest: Rest | null;
  adj: { skipped: string[]; focus?: string };
  sound: boolean;
}

export const defaultGuidance = (): Guidance => ({ rest: null, adj: { skipped: [] }, sound: true });

/** Reads stored guidance; anything not of its shape reads as the default. */
export function parseGuidance(text: string | null): Guidance {
  try {
    const v = JSON.parse(text ?? "") as Record<string, unknown>;
    if (!v || typeof v !== "object" || typeof v.sound !== "boolean") return defaultGuidance();
    const adj = v.adj as Record<string, unknown> | undefined;
    if (!adj || !Array.isArray(adj.skipped) || !adj.skipped.every((s) => typeof s === "string"))
      return defaultGuidance();
    if (adj.focus !== undefined && typeof adj.focus !== "string") return defaultGuidance();
    const rest = v.rest as Record<string, unknown> | null | undefined;
    if (rest !== null && rest !== undefined) {
      if (
        typeof rest !== "object" ||
        typeof rest.endsAt !== "number" ||
        typeof rest.totalSeconds !== "number" ||
        typeof rest.afterId !== "string"
      )
        return defaultGuidance();
    }
    return {
      rest: rest ? (rest as unknown as Rest) : null,
      adj: {
        skipped: adj.skipped as string[],
        ...(adj.focus !== undefined ? { focus: adj.focus as string } : {}),
      },
      sound: v.sound,
    };
  } catch {
    return defaultGuidance();
  }
}

export const guidanceKey = (workoutId: string) => `quorvantis:fitness:run:${workoutId}`;
export const loadGuidance = (workoutId: string) => parseGuidance(readKey(guidanceKey(workoutId)));
export const saveGuidance = (workoutId: string, g: Guidance) =>
  writeKey(guidanceKey(workoutId), JSON.stringify(g));
export const dropGuidance = (workoutId: string) => removeKey(guidanceKey(workoutId));

const isAdHoc = (l: SetLog) =>
  l.targetRepetitions === null && l.targetDurationSeconds === null && l.targetWeightKg === null;

/** Every set log as a step, in order, with exactly one `current` when any is upcoming. */
export function stepsOf(workout: Workout, adj: Guidance["adj"]): Step[] {
  const steps: Step[] = [];
  const exercises = [...workout.exercises].sort((a, b) => a.position - b.position);
  for (const e of exercises) {
    const logs = [...e.logs].sort((a, b) => a.setNumber - b.setNumber);
    for (const log of logs) {
      steps.push({
        id: log.id,
        order: steps.length + 1,
        exerciseId: e.exercise.id,
        exerciseName: e.exercise.name,
        measure: e.exercise.measure,
        setNumber: log.setNumber,
        setCount: logs.length,
        log,
        adHoc: isAdHoc(log),
        status: log.completed ? "done" : adj.skipped.includes(log.id) ? "skipped" : "upcoming",
      });
    }
  }
  const focused = steps.find((s) => s.id === adj.focus && s.status === "upcoming");
  const current = focused ?? steps.find((s) => s.status === "upcoming");
  if (current) current.status = "current";
  return steps;
}

export const currentStep = (steps: Step[]) => steps.find((s) => s.status === "current");

/** The first upcoming or current step after this one, else the first such step before it. */
export function nextAfter(steps: Step[], id: string): Step | undefined {
  const i = steps.findIndex((s) => s.id === id);
  const open = (s: Step) => s.status === "upcoming" || s.status === "current";
  return steps.slice(i + 1).find(open) ?? steps.slice(0, Math.max(i, 0)).find(open);
}

export function skip(adj: Guidance["adj"], id: string): Guidance["adj"] {
  const skipped = adj.skipped.includes(id) ? adj.skipped : [...adj.skipped, id];
  return adj.focus === id ? { skipped } : { ...adj, skipped };
}

/** "Do now" and "Restore": the step becomes the focus (the caller cancels a running rest). */
export function doNow(adj: Guidance["adj"], id: string): Guidance["adj"] {
  return { skipped: adj.skipped.filter((s) => s !== id), focus: id };
}

/** Drops ids that are no longer steps. */
export function prune(adj: Guidance["adj"], steps: Step[]): Guidance["adj"] {
  const ids = new Set(steps.map((s) => s.id));
  const out: Guidance["adj"] = { skipped: adj.skipped.filter((s) => ids.has(s)) };
  if (adj.focus && ids.has(adj.focus)) out.focus = adj.focus;
  return out;
}

/** The rest a logged set starts, or null: an extra or ad-hoc set rests 60 seconds. */
export function restAfter(steps: Step[], step: Step | undefined, now: number): Rest | null {
  const seconds = !step || step.adHoc ? 60 : step.log.restSeconds;
  if (seconds <= 0) return null;
  const hasNext = step ? nextAfter(steps, step.id) !== undefined : false;
  if (step && !hasNext && !step.adHoc) return null;
  return { endsAt: now + seconds * 1000, totalSeconds: seconds, afterId: step?.id ?? "" };
}

export function adjustRest(rest: Rest, seconds: number, now: number): Rest {
  return {
    ...rest,
    endsAt: Math.max(now, Math.max(rest.endsAt, now) + seconds * 1000),
    totalSeconds: Math.max(0, rest.totalSeconds + seconds),
  };
}

export const secondsLeft = (rest: Rest, now: number) =>
  Math.max(0, Math.ceil((rest.endsAt - now) / 1000));

/** "1:05", "1:02:03". */
export function clockText(totalSeconds: number): string {
  const s = Math.max(0, Math.floor(totalSeconds));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const sec = String(s % 60).padStart(2, "0");
  return h > 0 ? `${h}:${String(m).padStart(2, "0")}:${sec}` : `${m}:${sec}`;
}

export const weightText = (kg: number) =>
  Number.isInteger(kg) ? String(kg) : String(Math.round(kg * 100) / 100);

/** A set as its duration or "{n} reps", then " x {w} kg"; "open set" when nothing is set. */
export function setText(v: Done): string {
  const base =
    v.durationSeconds !== null
      ? clockText(v.durationSeconds)
      : v.repetitions !== null
        ? `${v.repetitions} reps`
        : "";
  const weight = v.weightKg ? ` x ${weightText(v.weightKg)} kg` : "";
  if (!base && !weight) return "open set";
  return (base || "") + (base ? weight : weight.trim());
}

export const targetText = (l: SetLog) =>
  setText({
    repetitions: l.targetRepetitions,
    durationSeconds: l.targetDurationSeconds,
    weightKg: l.targetWeightKg,
  });

/** What a logged set sends: exactly one value, the weight only when above 0. */
export function setPayload(measure: "reps" | "duration", value: number, weight: number | null) {
  return {
    ...(measure === "duration" ? { durationSeconds: value } : { repetitions: value }),
    ...(weight !== null && weight > 0 ? { weightKg: weight } : {}),
  };
}

/** The optimistic workout after logging: the step's log (or the first open log) is done. */
export function withLoggedSet(
  w: Workout,
  exerciseId: string,
  stepId: string | undefined,
  done: Done,
  now: string,
  exerciseFallback?: Workout["exercises"][number]["exercise"],
): Workout {
  const exercises = w.exercises.map((e) => ({ ...e, logs: [...e.logs] }));
  let target = exercises.find((e) => e.exercise.id === exerciseId);
  const complete = (l: SetLog): SetLog => ({
    ...l,
    ...done,
    weightKg: done.weightKg,
    completed: true,
    completedAt: now,
  });
  if (stepId && target) {
    target.logs = target.logs.map((l) => (l.id === stepId ? complete(l) : l));
  } else {
    // An extra set is always appended.
    if (!target && exerciseFallback) {
      target = {
        id: `pending-e-${exerciseId}`,
        position: exercises.length,
        exercise: exerciseFallback,
        logs: [],
      };
      exercises.push(target);
    }
    if (target) {
      const n = target.logs.length + 1;
      target.logs.push(
        complete({
          id: `pending-${n}`,
          setNumber: n,
          targetRepetitions: null,
          targetDurationSeconds: null,
          targetWeightKg: null,
          restSeconds: 0,
          repetitions: null,
          durationSeconds: null,
          weightKg: null,
          completed: false,
          completedAt: null,
        }),
      );
    }
  }
  return { ...w, exercises };
}

/** The history filter's instants: midnight starting `from` and midnight after `to`, in the zone. */
export function historyRange(from: string | undefined, to: string | undefined, zone: string) {
  const midnight = (day: string) =>
    Temporal.PlainDate.from(day)
      .toZonedDateTime({ timeZone: zone })
      .toInstant()
      .toString({ fractionalSecondDigits: 3 });
  return {
    from: from ? midnight(from) : undefined,
    to: to ? midnight(Temporal.PlainDate.from(to).add({ days: 1 }).toString()) : undefined,
  };
}

/** "between {a} and {b}", "since {a}", "until {b}". */
export function rangeText(from?: string, to?: string): string {
  if (from && to) return `between ${from} and ${to}`;
  if (from) return `since ${from}`;
  return `until ${to}`;
}
