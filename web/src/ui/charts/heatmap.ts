// Pure layout of the heat map: the window of weeks, levels, month and
// weekday labels, keyboard moves and the entrance delays. Days are ISO
// calendar days ("YYYY-MM-DD") computed with the date-time API.
import { Temporal } from "temporal-polyfill";

export type DayValue = number | boolean;

export interface HeatCell {
  day: string;
  row: number;
  column: number;
  future: boolean;
}

/** ISO weekday 1 (Monday) … 7 (Sunday) of a week start. */
export type WeekStart = number;

/** The start of the week holding `day` for weeks starting on `weekStart`. */
export function weekStartOf(day: string, weekStart: WeekStart): string {
  const d = Temporal.PlainDate.from(day);
  const back = (((d.dayOfWeek - weekStart) % 7) + 7) % 7;
  return d.subtract({ days: back }).toString();
}

/**
 * The window: the week start of `end` minus 7 × (weeks − 1) days, weeks × 7
 * cells from there; cell i has row i mod 7 and column ⌊i / 7⌋, and a cell
 * after `end` is future (drawn empty). `end` is the last live day, so the
 * grid never grows a column of tomorrow when `end` closes a week.
 */
export function heatWindow(end: string, weekStart: WeekStart, weeks = 53): HeatCell[] {
  const start = Temporal.PlainDate.from(weekStartOf(end, weekStart)).subtract({
    days: 7 * (weeks - 1),
  });
  const last = Temporal.PlainDate.from(end);
  const cells: HeatCell[] = [];
  for (let i = 0; i < weeks * 7; i++) {
    const d = start.add({ days: i });
    cells.push({
      day: d.toString(),
      row: i % 7,
      column: Math.floor(i / 7),
      future: Temporal.PlainDate.compare(d, last) > 0,
    });
  }
  return cells;
}

export interface MonthLabel {
  text: string;
  column: number;
  span: number;
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

/** A label at each column holding a 1st, unless the previous label is less than 3 columns before. */
export function monthLabels(cells: readonly HeatCell[], columns: number): MonthLabel[] {
  const out: MonthLabel[] = [];
  for (const c of cells) {
    if (!c.day.endsWith("-01")) continue;
    const prev = out[out.length - 1];
    if (prev && c.column - prev.column < 3) continue;
    out.push({ text: MONTHS[Number(c.day.slice(5, 7)) - 1]!, column: c.column, span: 0 });
  }
  out.forEach((l, i) => (l.span = (out[i + 1]?.column ?? columns) - l.column));
  return out;
}

/** "Mon", "Wed" and "Fri" on the rows of those days: row = (weekday − week start) mod 7. */
export function weekdayLabels(weekStart: WeekStart): { text: string; row: number }[] {
  return [
    ["Mon", 1],
    ["Wed", 3],
    ["Fri", 5],
  ].map(([text, w]) => ({
    text: text as string,
    row: ((((w as number) - weekStart) % 7) + 7) % 7,
  }));
}

/**
 * Levels: true 4, false −1, no value 0; numbers 1 + ⌊f × 4⌋ capped at 4 with
 * f = (value − min) / (max − min), the value clamped into the range; the
 * range is the fixed one when given, else the values shown; one value → 4.
 */
export function heatLevels(
  values: readonly (DayValue | undefined)[],
  range?: { min: number; max: number },
): number[] {
  const nums = values.filter((v): v is number => typeof v === "number");
  const min = range?.min ?? (nums.length ? Math.min(...nums) : 0);
  const max = range?.max ?? (nums.length ? Math.max(...nums) : 0);
  return values.map((v) => {
    if (v === true) return 4;
    if (v === false) return -1;
    if (typeof v !== "number") return 0;
    if (max === min) return 4;
    const f = (Math.min(Math.max(v, min), max) - min) / (max - min);
    return Math.min(4, 1 + Math.floor(f * 4));
  });
}

/** The index the arrows move to: Left/Right a week, Up/Down a day, kept within live cells. */
export function heatMove(index: number, key: string, liveCount: number): number {
  const delta =
    key === "ArrowLeft"
      ? -7
      : key === "ArrowRight"
        ? 7
        : key === "ArrowUp"
          ? -1
          : key === "ArrowDown"
            ? 1
            : 0;
  const next = index + delta;
  if (next < 0 || next >= liveCount) return index;
  return next;
}

/** Fade-in delay: column × 5 ms + sin(row / 6 × π) × 14 ms; column × 12 ms subtle; none off. */
export function cellDelay(column: number, row: number, motion: "full" | "subtle" | "off"): number {
  if (motion === "off") return 0;
  if (motion === "subtle") return column * 12;
  return column * 5 + Math.sin((row / 6) * Math.PI) * 14;
}
