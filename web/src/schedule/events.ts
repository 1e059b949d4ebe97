import { Temporal } from "temporal-polyfill";
import { editLink, occurrenceHref } from "./links";
import { kindLabel, planMinutes } from "./kinds";
import type { Occurrence } from "./types";

/** Occurrences as calendar events: instants from wall-clock times in the account's zone. */
export interface CalendarEvent {
  id: string;
  sourceId: string;
  title: string;
  allDay: boolean;
  start: number;
  end: number;
  startDate: string;
  endDate: string;
  status: "confirmed" | "tentative" | "cancelled";
  busy: boolean;
  firmness: "fixed" | "movable" | "flexible";
  recurring: boolean;
  /** For events of other calendars; plans have none. */
  response?: "accepted" | "tentative" | "declined" | "needs-action";
  attendees?: { name?: string; email?: string }[];
  location?: string;
  conferenceUrl?: string;
  plan?: {
    scheduleId: string;
    originalDate: string;
    date: string;
    timeOfDay: string | null;
    moved: boolean;
    kind: string;
    kindLabel: string;
    subject?: string;
    done: boolean;
    skipped: boolean;
    isTask: boolean;
    href: string;
    editHref: string;
    carriedFrom?: string;
  };
}

const instants = new Map<string, number>();
const MEMO_LIMIT = 10000;

/**
 * The instant of a wall-clock time on a day in a zone: a time the zone skips resolves forward
 * (02:30 becomes 03:30), a repeated one to the earlier instant ("compatible").
 */
export function wallClockInstant(day: string, time: string | null, zone: string): number {
  const key = `${zone}|${day}|${time ?? ""}`;
  const hit = instants.get(key);
  if (hit !== undefined) return hit;
  const date = Temporal.PlainDate.from(day);
  const zdt = time
    ? date.toZonedDateTime({ timeZone: zone, plainTime: Temporal.PlainTime.from(time) })
    : date.toZonedDateTime({ timeZone: zone });
  const ms = zdt.epochMilliseconds;
  if (instants.size >= MEMO_LIMIT) instants.clear();
  instants.set(key, ms);
  return ms;
}

export function dayOfMs(ms: number, zone: string): string {
  return Temporal.Instant.fromEpochMilliseconds(ms)
    .toZonedDateTimeISO(zone)
    .toPlainDate()
    .toString();
}

const nextDay = (day: string) => Temporal.PlainDate.from(day).add({ days: 1 }).toString();

export function occurrenceEvent(o: Occurrence, zone: string, carriedTo?: string): CalendarEvent {
  const carried = carriedTo !== undefined;
  const date = carried ? carriedTo : o.date;
  const timed = !carried && !!o.timeOfDay;
  const start = wallClockInstant(date, timed ? o.timeOfDay!.slice(0, 5) : null, zone);
  const end = timed
    ? start + planMinutes(o.kind) * 60000
    : wallClockInstant(nextDay(date), null, zone);
  return {
    id: carried
      ? `plans:carried:${o.scheduleId}:${o.originalDate}`
      : `plans:${o.scheduleId}:${o.originalDate}`,
    sourceId: "plans",
    title: o.name,
    allDay: !timed,
    start,
    end,
    startDate: dayOfMs(start, zone),
    endDate: dayOfMs(Math.max(start, end - 1), zone),
    status: "confirmed",
    busy: timed,
    firmness: timed ? "movable" : "flexible",
    recurring: !carried,
    plan: {
      scheduleId: o.scheduleId,
      originalDate: o.originalDate,
      date: o.date,
      timeOfDay: o.timeOfDay,
      moved: o.moved,
      kind: o.kind,
      kindLabel: kindLabel(o.kind),
      subject: o.subject?.name,
      done: o.done,
      skipped: o.skipped,
      isTask: o.kind === "task",
      href: occurrenceHref(o, o.date),
      editHref: editLink(o.scheduleId),
      ...(carried ? { carriedFrom: o.date } : {}),
    },
  };
}

export const isTimed = (e: CalendarEvent) => !e.allDay && e.end - e.start < 24 * 3600000;
export const isStruck = (e: CalendarEvent) =>
  e.status === "cancelled" || e.response === "declined" || !!e.plan?.skipped;
export const isBlocking = (e: CalendarEvent) => e.busy && !isStruck(e) && !e.plan?.done;

/** All-day first, then start, then longer first, then title. */
export function compareEvents(a: CalendarEvent, b: CalendarEvent): number {
  if (a.allDay !== b.allDay) return a.allDay ? -1 : 1;
  if (a.start !== b.start) return a.start - b.start;
  if (a.end !== b.end) return b.end - a.end;
  return a.title.localeCompare(b.title);
}

/** Events by day, each listed under every day from its start day to its end day. */
export function eventsByDay(events: CalendarEvent[]): Map<string, CalendarEvent[]> {
  const out = new Map<string, CalendarEvent[]>();
  for (const e of events) {
    for (let d = e.startDate; d <= e.endDate; d = nextDay(d)) {
      const list = out.get(d) ?? [];
      list.push(e);
      out.set(d, list);
    }
  }
  for (const list of out.values()) list.sort(compareEvents);
  return out;
}

/** The events of a range: occurrences, plus unresolved earlier tasks carried to today. */
export function calendarEvents(
  occurrences: Occurrence[],
  zone: string,
  feed?: { date: string; occurrences: Occurrence[] },
): CalendarEvent[] {
  const byId = new Map<string, CalendarEvent>();
  for (const o of occurrences) {
    const e = occurrenceEvent(o, zone);
    byId.set(e.id, e);
  }
  if (feed) {
    for (const o of feed.occurrences) {
      if (o.date >= feed.date) continue;
      const e = occurrenceEvent(o, zone, feed.date);
      byId.set(e.id, e);
    }
  }
  return [...byId.values()];
}
