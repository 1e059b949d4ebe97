import { Temporal } from "temporal-polyfill";
import type { DailyValue } from "./types";

/** The metric page's statistics, computed from daily values with today in the account's zone. */
export interface Summary {
  daysLogged: number;
  first?: string;
  latest?: string;
  yes: number;
  yesRate?: number;
  total?: number;
  average?: number;
  lowest?: DailyValue;
  highest?: DailyValue;
  currentStreak: number;
  longestStreak: number;
}

const marked = (d: DailyValue) => typeof d.value === "number" || d.value === true;

function plus(day: string, n: number): string {
  return Temporal.PlainDate.from(day).add({ days: n }).toString();
}

/** Statistics over daily values (ascending by day). */
export function summarise(days: readonly DailyValue[], today: string): Summary {
  const markedDays = new Set(days.filter(marked).map((d) => d.day));
  let start = markedDays.has(today) ? today : plus(today, -1);
  let current = 0;
  while (markedDays.has(start)) {
    current++;
    start = plus(start, -1);
  }
  let longest = 0;
  let run = 0;
  let prev: string | undefined;
  for (const d of days) {
    if (!marked(d)) {
      run = 0;
      prev = undefined;
      continue;
    }
    run = prev && plus(prev, 1) === d.day ? run + 1 : 1;
    prev = d.day;
    longest = Math.max(longest, run);
  }
  const numeric = days.filter(
    (d): d is { day: string; value: number } => typeof d.value === "number",
  );
  const bools = days.filter((d) => typeof d.value === "boolean");
  const yes = bools.filter((d) => d.value === true).length;
  let lowest: DailyValue | undefined;
  let highest: DailyValue | undefined;
  for (const d of numeric) {
    if (!lowest || d.value < (lowest.value as number)) lowest = d;
    if (!highest || d.value >= (highest.value as number)) highest = d;
  }
  const total = numeric.reduce((s, d) => s + d.value, 0);
  return {
    daysLogged: days.length,
    first: days[0]?.day,
    latest: days[days.length - 1]?.day,
    yes,
    yesRate: bools.length ? yes / bools.length : undefined,
    total: numeric.length ? total : undefined,
    average: numeric.length ? total / numeric.length : undefined,
    lowest,
    highest,
    currentStreak: current,
    longestStreak: longest,
  };
}

/** The mean of numeric days within the last n days, today included. */
export function recentAverage(
  days: readonly DailyValue[],
  today: string,
  n: number,
): number | undefined {
  const from = plus(today, -(n - 1));
  const nums = days
    .filter((d) => d.day >= from && d.day <= today && typeof d.value === "number")
    .map((d) => d.value as number);
  return nums.length ? nums.reduce((a, b) => a + b, 0) / nums.length : undefined;
}

/** Coverage: days with a value over the window's days up to today, never above 1. */
export function coverage(days: readonly DailyValue[], windowStart: string, today: string): number {
  const span = Temporal.PlainDate.from(windowStart).until(today).days + 1;
  if (span <= 0) return 0;
  const logged = days.filter((d) => d.day >= windowStart && d.day <= today).length;
  return Math.min(1, logged / span);
}

/** "{n} days ago" or "today". */
export function daysAgo(day: string, today: string): string {
  const n = Temporal.PlainDate.from(day).until(today).days;
  if (n <= 0) return "today";
  return n === 1 ? "1 day ago" : `${n} days ago`;
}

export const dayCount = (n: number) => `${n} ${n === 1 ? "day" : "days"}`;
export const percent = (f: number | undefined) =>
  f === undefined ? "—" : `${Math.round(f * 100)} %`;
