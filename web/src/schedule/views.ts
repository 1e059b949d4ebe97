import { Temporal } from "temporal-polyfill";

/** The calendar views: which days each shows, how far a step goes and what its title reads. */
export type ViewId = "day" | "week" | "four-weeks" | "month" | "quarter" | "year" | "agenda";

export const views: { id: ViewId; label: string }[] = [
  { id: "day", label: "Day" },
  { id: "week", label: "Week" },
  { id: "four-weeks", label: "4 weeks" },
  { id: "month", label: "Month" },
  { id: "quarter", label: "Quarter" },
  { id: "year", label: "Year" },
  { id: "agenda", label: "Schedule" },
];

export const isViewId = (v: unknown): v is ViewId => views.some((x) => x.id === v);

type D = Temporal.PlainDate;
const weekStartOf = (d: D, ws: number) => d.subtract({ days: (d.dayOfWeek - ws + 7) % 7 });

export interface Range {
  from: D;
  to: D;
}

export function viewRange(view: ViewId, anchor: D, weekStart: number): Range {
  switch (view) {
    case "day":
      return { from: anchor, to: anchor };
    case "week": {
      const from = weekStartOf(anchor, weekStart);
      return { from, to: from.add({ days: 6 }) };
    }
    case "four-weeks": {
      const from = weekStartOf(anchor, weekStart);
      return { from, to: from.add({ days: 27 }) };
    }
    case "month": {
      const first = anchor.with({ day: 1 });
      const last = first.add({ months: 1 }).subtract({ days: 1 });
      return {
        from: weekStartOf(first, weekStart),
        to: weekStartOf(last, weekStart).add({ days: 6 }),
      };
    }
    case "quarter": {
      const first = anchor.with({ month: Math.floor((anchor.month - 1) / 3) * 3 + 1, day: 1 });
      return { from: first, to: first.add({ months: 3 }).subtract({ days: 1 }) };
    }
    case "year":
      return { from: anchor.with({ month: 1, day: 1 }), to: anchor.with({ month: 12, day: 31 }) };
    case "agenda":
      return { from: anchor, to: anchor.add({ days: 29 }) };
  }
}

export function step(view: ViewId, anchor: D, direction: 1 | -1): D {
  const by = (o: Temporal.DurationLike) => (direction > 0 ? anchor.add(o) : anchor.subtract(o));
  switch (view) {
    case "day":
      return by({ days: 1 });
    case "week":
      return by({ days: 7 });
    case "four-weeks":
      return by({ days: 28 });
    case "month":
      return by({ months: 1 });
    case "quarter":
      return by({ months: 3 });
    case "year":
      return by({ months: 12 });
    case "agenda":
      return by({ days: 30 });
  }
}

const fmt = (d: D, o: Intl.DateTimeFormatOptions) => d.toLocaleString("en-US", o);

/** "Jan 5 – 11", "Jan 29 – Feb 4", or both ends with their years. */
export function rangeText(from: D, to: D): string {
  if (from.year !== to.year)
    return `${fmt(from, { month: "short", day: "numeric", year: "numeric" })} – ${fmt(to, { month: "short", day: "numeric", year: "numeric" })}`;
  if (from.month === to.month)
    return `${fmt(from, { month: "short", day: "numeric" })} – ${to.day}`;
  return `${fmt(from, { month: "short", day: "numeric" })} – ${fmt(to, { month: "short", day: "numeric" })}`;
}

export function viewTitle(view: ViewId, anchor: D, weekStart: number): string {
  const r = viewRange(view, anchor, weekStart);
  switch (view) {
    case "day":
      return fmt(anchor, { weekday: "short", month: "long", day: "numeric" });
    case "month":
      return fmt(anchor, { month: "long", year: "numeric" });
    case "quarter":
      return `Q${Math.floor((anchor.month - 1) / 3) + 1} ${anchor.year}`;
    case "year":
      return String(anchor.year);
    default:
      return rangeText(r.from, r.to);
  }
}

/** Consecutive chunks of at most 92 days covering the range. */
export function chunks(from: D, to: D, size = 92): Range[] {
  const out: Range[] = [];
  for (
    let start = from;
    Temporal.PlainDate.compare(start, to) <= 0;
    start = start.add({ days: size })
  ) {
    const end = start.add({ days: size - 1 });
    out.push({ from: start, to: Temporal.PlainDate.compare(end, to) > 0 ? to : end });
  }
  return out;
}

export function daysOf(r: Range): D[] {
  const out: D[] = [];
  for (let d = r.from; Temporal.PlainDate.compare(d, r.to) <= 0; d = d.add({ days: 1 }))
    out.push(d);
  return out;
}

const within = (d: D, r: Range) =>
  Temporal.PlainDate.compare(d, r.from) >= 0 && Temporal.PlainDate.compare(d, r.to) <= 0;

/** The day whose details show beside month, quarter and year grids. */
export function focusDay(view: ViewId, anchor: D, today: D, weekStart: number, picked?: D): D {
  const r = viewRange(view, anchor, weekStart);
  const inMonth = (d: D) => view !== "month" || d.month === anchor.month;
  for (const d of [picked, today, anchor]) if (d && within(d, r) && inMonth(d)) return d;
  return view === "month" ? anchor.with({ day: 1 }) : r.from;
}

/** "1 AM" … "11 PM"; empty at midnight. */
export function hourLabel(h: number): string {
  if (h === 0) return "";
  if (h < 12) return `${h} AM`;
  if (h === 12) return "12 PM";
  return `${h - 12} PM`;
}
