/**
 * The run store over local storage: `quorvantis:timer` holds the run, `quorvantis:timer-alarm`
 * the pending alarm. Every operation re-reads the stored text and writes in the same task, so
 * a change made by another tab (a pause, a discard) is never overwritten by a stale copy.
 * When storage cannot be used the run lives in this page's memory.
 */
import { readKey, removeKey, tryWriteKey } from "../lib/core/storage";
import * as R from "./run";

export const runKey = "quorvantis:timer";
export const alarmKey = "quorvantis:timer-alarm";

export type Alarm = "done" | "focus" | "short" | "long";
const alarms: readonly string[] = ["done", "focus", "short", "long"];

let memoryRun: string | null = null;
let memoryAlarm: string | null = null;
let memoryOnly = false;

function readRunText(): string | null {
  return memoryOnly ? memoryRun : readKey(runKey);
}

function writeText(key: string, value: string | null): void {
  if (key === runKey) memoryRun = value;
  else memoryAlarm = value;
  if (memoryOnly) return;
  if (value === null) removeKey(key);
  else if (!tryWriteKey(key, value)) memoryOnly = true;
}

export function readRun(): R.Run | null {
  return R.parseRun(readRunText());
}

export function readAlarm(): Alarm | null {
  const v = memoryOnly ? memoryAlarm : readKey(alarmKey);
  return v !== null && alarms.includes(v) ? (v as Alarm) : null;
}

function saveRun(run: R.Run | null): void {
  writeText(runKey, run === null ? null : JSON.stringify(run));
}

function setAlarm(alarm: Alarm | null): void {
  writeText(alarmKey, alarm);
}

/** Creates a run only when none exists; answers the stored run. */
export function start(spec: R.StartSpec, now: number): R.Run {
  const existing = readRun();
  if (existing) return existing;
  const run = R.createRun(spec, now);
  setAlarm(null);
  saveRun(run);
  return run;
}

/** A user's change to the stored run: clears the alarm and saves what `f` makes of it. */
function change(f: (run: R.Run) => R.Run): R.Run | null {
  const run = readRun();
  if (!run) return null;
  const next = f(run);
  setAlarm(null);
  saveRun(next);
  return next;
}

export const pause = (now: number) => change((r) => R.pause(r, now));
export const resume = (now: number) => change((r) => R.resume(r, now));
export const skipPhase = (now: number) => change((r) => R.skipPhase(r, now));
export const addSeconds = (n: number, now: number) => change((r) => R.addSeconds(r, n, now));
export const setTarget = (t: R.Target | null) => change((r) => R.setTarget(r, t));
/** Gives the run the id its save goes under, keeping one already given. */
export const withSaveId = (id: string) => change((r) => (r.saveId ? r : { ...r, saveId: id }));

export function discard(): void {
  saveRun(null);
  setAlarm(null);
}

/** Settles a running run; answers the alarm it has just raised, if any. */
export function tick(now: number): Alarm | null {
  const run = readRun();
  if (!run || !R.isRunning(run)) return null;
  const next = R.settle(run, now);
  if (JSON.stringify(next) === JSON.stringify(run)) return null;
  saveRun(next);
  let alarm: Alarm | null = null;
  if (next.done && !run.done) alarm = "done";
  else if (next.phase !== run.phase || next.round !== run.round) alarm = next.phase;
  if (alarm) setAlarm(alarm);
  return alarm;
}

/** Clears the pending alarm (any tab's "Stop alarm"). */
export function stopAlarm(): void {
  setAlarm(null);
}

/** For tests: forget the in-memory fallback. */
export function resetMemory(): void {
  memoryRun = memoryAlarm = null;
  memoryOnly = false;
}
