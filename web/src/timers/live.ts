/**
 * The page's live view of the stored run: a signal of (run, alarm, now) kept up to date by
 * ticking the store every 250 ms, on becoming visible, on focus, and on storage events from
 * other tabs. One live view runs per page; the shell starts it.
 */
import { createSignal } from "solid-js";
import * as S from "./store";
import { progress, shownSeconds, type Run } from "./run";

export type Live = { run: Run | null; alarm: S.Alarm | null; now: number };

const [live, setLive] = createSignal<Live>({ run: null, alarm: null, now: Date.now() });
export const timerState = live;

let lastKey = "";

/**
 * Re-reads the stored run and alarm into the signal. The signal changes only when something
 * shown would: the run, the alarm, the clock's second or the progress bar's tenth of a
 * percent, so three of four ticks cost a storage read and nothing more.
 */
export function refresh(): void {
  const run = S.readRun();
  const alarm = S.readAlarm();
  const now = Date.now();
  const key = run
    ? `${JSON.stringify(run)}|${alarm}|${shownSeconds(run, now)}|${Math.round(progress(run, now) * 1000)}`
    : `none|${alarm}`;
  if (key === lastKey) return;
  lastKey = key;
  setLive({ run, alarm, now });
}

/** Settles the stored run, then refreshes; answers an alarm just raised. */
export function tickNow(): S.Alarm | null {
  const raised = S.tick(Date.now());
  refresh();
  return raised;
}

let running = 0;

/** Starts the ticking; the returned function stops it. */
export function startLive(): () => void {
  running++;
  const onStorage = (e: StorageEvent) => {
    if (e.key === null || e.key === S.runKey || e.key === S.alarmKey) refresh();
  };
  const onVisible = () => {
    if (document.visibilityState === "visible") tickNow();
  };
  const onFocus = () => tickNow();
  const interval = setInterval(tickNow, 250);
  window.addEventListener("storage", onStorage);
  document.addEventListener("visibilitychange", onVisible);
  window.addEventListener("focus", onFocus);
  tickNow();
  return () => {
    running--;
    clearInterval(interval);
    window.removeEventListener("storage", onStorage);
    document.removeEventListener("visibilitychange", onVisible);
    window.removeEventListener("focus", onFocus);
  };
}

/** Runs a store change, then refreshes the view at once. */
export function act<T>(f: (now: number) => T): T {
  const out = f(Date.now());
  refresh();
  return out;
}
