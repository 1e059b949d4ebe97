import { Temporal } from "temporal-polyfill";
import type { CalendarEvent } from "./events";
import { isTimed } from "./events";

/**
 * Time-grid layout of one day. Positions are wall-clock minutes of the local day (0 to 1440),
 * so a plan at 09:00 sits on the 9 AM row also on a day of 23 or 25 hours.
 */
export interface Piece {
  event: CalendarEvent;
  top: number;
  bottom: number;
  continuesBefore: boolean;
  continuesAfter: boolean;
  left: number;
  width: number;
}

function wallMinutes(ms: number, zone: string): { day: string; minutes: number } {
  const z = Temporal.Instant.fromEpochMilliseconds(ms).toZonedDateTimeISO(zone);
  return { day: z.toPlainDate().toString(), minutes: z.hour * 60 + z.minute };
}

export function dayPieces(day: string, events: CalendarEvent[], zone: string): Piece[] {
  const pieces: Piece[] = [];
  for (const e of events) {
    if (!isTimed(e) || e.startDate > day || e.endDate < day) continue;
    const s = wallMinutes(e.start, zone);
    const en = wallMinutes(e.end, zone);
    const top = s.day < day ? 0 : s.minutes;
    let bottom = en.day > day ? 1440 : en.minutes;
    bottom = Math.min(1440, Math.max(bottom, top + 25));
    pieces.push({
      event: e,
      top,
      bottom,
      continuesBefore: s.day < day,
      continuesAfter: en.day > day && !(en.minutes === 0 && en.day === nextDay(day)),
      left: 0,
      width: 1,
    });
  }
  pieces.sort((a, b) => a.top - b.top || b.bottom - a.bottom || (a.event.id < b.event.id ? -1 : 1));
  let cluster: Piece[] = [];
  let columns: Piece[][] = [];
  let maxBottom = -1;
  const close = () => {
    const c = columns.length;
    for (const p of cluster) {
      const col = columns.findIndex((list) => list.includes(p));
      let k = 1;
      for (let j = col + 1; j < c; j++) {
        if (columns[j].some((q) => q.top < p.bottom && p.top < q.bottom)) break;
        k++;
      }
      p.left = col / c;
      p.width = k / c;
    }
    cluster = [];
    columns = [];
    maxBottom = -1;
  };
  for (const p of pieces) {
    if (cluster.length && p.top >= maxBottom) close();
    cluster.push(p);
    maxBottom = Math.max(maxBottom, p.bottom);
    const col = columns.find((list) => list[list.length - 1].bottom <= p.top);
    if (col) col.push(p);
    else columns.push([p]);
  }
  if (cluster.length) close();
  return pieces;
}

const nextDay = (d: string) => Temporal.PlainDate.from(d).add({ days: 1 }).toString();

/** Bars above the grid for all-day and multi-day events: start column, span and row. */
export interface Bar {
  event: CalendarEvent;
  column: number;
  span: number;
  row: number;
}

export function allDayBars(days: string[], events: CalendarEvent[]): Bar[] {
  const first = days[0];
  const last = days[days.length - 1];
  const index = (d: string) =>
    Math.max(0, days.indexOf(d) === -1 ? (d < first ? 0 : days.length - 1) : days.indexOf(d));
  const bars = events
    .filter((e) => !isTimed(e) && e.endDate >= first && e.startDate <= last)
    .map((e) => {
      const column = index(e.startDate < first ? first : e.startDate);
      const end = index(e.endDate > last ? last : e.endDate);
      return { event: e, column, span: end - column + 1, row: 0 };
    })
    .sort(
      (a, b) =>
        a.column - b.column ||
        b.span - a.span ||
        Number(!!a.event.plan) - Number(!!b.event.plan) ||
        a.event.title.localeCompare(b.event.title),
    );
  const rows: Bar[][] = [];
  for (const bar of bars) {
    let r = rows.findIndex((row) =>
      row.every((o) => o.column + o.span <= bar.column || bar.column + bar.span <= o.column),
    );
    if (r === -1) {
      r = rows.length;
      rows.push([]);
    }
    bar.row = r;
    rows[r].push(bar);
  }
  return bars;
}
