import { Temporal } from "temporal-polyfill";
import { isBlocking, isTimed, type CalendarEvent } from "./events";
import { planMinutes } from "./kinds";

/**
 * Free time and conflict guidance, computed from the calendar events alone. Windows are wall
 * clock times of the local day (07:00 to 21:00), so a day of 23 or 25 hours keeps its hours.
 */

const QUARTER = 15 * 60000;
export const ceilQuarter = (ms: number) => Math.ceil(ms / QUARTER) * QUARTER;
export const floorQuarter = (ms: number) => Math.floor(ms / QUARTER) * QUARTER;
const roundQuarter = (ms: number) => Math.round(ms / QUARTER) * QUARTER;

export interface Span {
  start: number;
  end: number;
}

function at(day: string, hh: number, mm: number, zone: string): number {
  return Temporal.PlainDate.from(day).toZonedDateTime({
    timeZone: zone,
    plainTime: new Temporal.PlainTime(hh, mm),
  }).epochMilliseconds;
}

/** The planning window of a day, not before `notBefore` (when given). */
export function planningWindow(day: string, zone: string, notBefore?: number): Span | undefined {
  const start = Math.max(at(day, 7, 0, zone), notBefore ?? -Infinity);
  const end = at(day, 21, 0, zone);
  return start < end ? { start, end } : undefined;
}

/** Spans merged: one that starts at or before the previous end extends it. */
export function merge(spans: Span[]): Span[] {
  const out: Span[] = [];
  for (const s of [...spans].sort((a, b) => a.start - b.start)) {
    const last = out[out.length - 1];
    if (last && s.start <= last.end) last.end = Math.max(last.end, s.end);
    else out.push({ ...s });
  }
  return out;
}

export function gapsIn(window: Span, busy: Span[]): Span[] {
  const gaps: Span[] = [];
  let cursor = window.start;
  for (const b of merge(busy)) {
    if (b.end <= cursor) continue;
    if (b.start >= window.end) break;
    if (b.start > cursor) gaps.push({ start: cursor, end: Math.min(b.start, window.end) });
    cursor = Math.max(cursor, b.end);
  }
  if (cursor < window.end) gaps.push({ start: cursor, end: window.end });
  return gaps;
}

const blockingTimed = (events: CalendarEvent[]) =>
  events.filter((e) => isTimed(e) && isBlocking(e));

/** The free gaps of a day from now (rounded up to a quarter hour) to 21:00. */
export function freeGaps(day: string, events: CalendarEvent[], zone: string, now: number): Span[] {
  const w = planningWindow(day, zone, ceilQuarter(now));
  if (!w) return [];
  return gapsIn(w, blockingTimed(events));
}

export function lengthText(minutes: number): string {
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  if (h === 0) return `${m} min`;
  return m === 0 ? `${h} h` : `${h} h ${m} min`;
}

export function clockText(ms: number, zone: string): string {
  const z = Temporal.Instant.fromEpochMilliseconds(ms).toZonedDateTimeISO(zone);
  const hour = z.hour % 12 === 0 ? 12 : z.hour % 12;
  return `${hour}:${String(z.minute).padStart(2, "0")} ${z.hour < 12 ? "AM" : "PM"}`;
}

export const rangeOf = (s: Span, zone: string) =>
  `${clockText(s.start, zone)} – ${clockText(s.end, zone)}`;

/**
 * Proposed starts for a day's untimed plans that are neither done nor skipped: the first gap
 * where the start rounded up still leaves the plan's length; proposals of a day never overlap.
 */
export function fitItIn(plans: CalendarEvent[], gaps: Span[]): Map<string, Span | undefined> {
  const left = gaps.map((g) => ({ ...g }));
  const out = new Map<string, Span | undefined>();
  for (const p of plans) {
    if (!p.plan || p.plan.done || p.plan.skipped || !p.allDay) continue;
    const length = planMinutes(p.plan.kind) * 60000;
    let found: Span | undefined;
    for (const g of left) {
      const start = ceilQuarter(g.start);
      if (start + length <= g.end) {
        found = { start, end: start + length };
        g.start = found.end;
        break;
      }
    }
    out.set(p.id, found);
  }
  return out;
}

export function namesList(names: string[]): string {
  if (names.length <= 1) return names.join("");
  if (names.length === 2) return `${names[0]} and ${names[1]}`;
  if (names.length === 3) return `${names[0]}, ${names[1]} and ${names[2]}`;
  return `${names[0]}, ${names[1]} and ${names.length - 2} more`;
}

export type Severity = "high" | "medium" | "low";
const rank: Record<Severity, number> = { high: 0, medium: 1, low: 2 };

export interface Suggestion {
  kind: "move" | "respond" | "protect";
  eventId?: string;
  start?: number;
  end?: number;
  label: string;
}

export interface Conflict {
  id: string;
  kind: "overlap" | "double-booked" | "busy-day" | "no-buffer" | "overloaded";
  severity: Severity;
  date: string;
  eventIds: string[];
  start: number;
  end: number;
  title: string;
  detail: string;
  suggestions: Suggestion[];
}

const lengthOf = (e: CalendarEvent) => Math.round((e.end - e.start) / 60000);
const unsure = (e: CalendarEvent) =>
  e.status === "tentative" || e.response === "tentative" || e.response === "needs-action";

const onlineLocation = /^(https?:|zoom|google meet|teams|online|remote)/i;
const inPerson = (e: CalendarEvent) =>
  !!e.location?.trim() && !e.conferenceUrl && !onlineLocation.test(e.location.trim());

function clusters(events: CalendarEvent[]): CalendarEvent[][] {
  const out: CalendarEvent[][] = [];
  let current: CalendarEvent[] = [];
  let maxEnd = -Infinity;
  for (const e of events) {
    if (current.length && e.start >= maxEnd) {
      out.push(current);
      current = [];
      maxEnd = -Infinity;
    }
    current.push(e);
    maxEnd = Math.max(maxEnd, e.end);
  }
  if (current.length) out.push(current);
  return out.filter((c) => c.length >= 2);
}

const plusDays = (day: string, n: number) =>
  Temporal.PlainDate.from(day).add({ days: n }).toString();

function dayLabel(day: string, conflictDay: string): string {
  const d = Temporal.PlainDate.from(day);
  const within = Temporal.PlainDate.from(conflictDay).until(d).days <= 6;
  return within
    ? d.toLocaleString("en-US", { weekday: "long" })
    : d.toLocaleString("en-US", { weekday: "short", month: "short", day: "numeric" });
}

interface Ctx {
  zone: string;
  now: number;
  byDay: Map<string, CalendarEvent[]>;
}

/** A new time for each event to move, within 7 days of `from`, nearest to its usual clock time. */
function moveSuggestions(
  ctx: Ctx,
  toMove: CalendarEvent[],
  from: string,
  conflictDay: string,
  prefix: string,
): Suggestion[] {
  const out: Suggestion[] = [];
  const proposed: Span[] = [];
  const moving = new Set(toMove.map((e) => e.id));
  for (const e of toMove) {
    const length = lengthOf(e) * 60000;
    const clock = Temporal.Instant.fromEpochMilliseconds(e.start).toZonedDateTimeISO(ctx.zone);
    for (let offset = 0; offset < 7; offset++) {
      const day = plusDays(from, offset);
      const w = planningWindow(day, ctx.zone, ceilQuarter(ctx.now));
      if (!w) continue;
      const busy = [
        ...blockingTimed(ctx.byDay.get(day) ?? []).filter((x) => !moving.has(x.id)),
        ...proposed,
      ];
      const target = at(day, clock.hour, clock.minute, ctx.zone);
      let best: number | undefined;
      for (const g of gapsIn(w, busy)) {
        if (g.end - g.start < length) continue;
        const earliest = ceilQuarter(g.start);
        const latest = floorQuarter(g.end - length);
        if (latest < earliest) continue;
        const candidate = Math.min(latest, Math.max(earliest, roundQuarter(target)));
        if (best === undefined || Math.abs(candidate - target) < Math.abs(best - target))
          best = candidate;
      }
      if (best !== undefined) {
        const span = { start: best, end: best + length };
        proposed.push(span);
        const other = day === conflictDay ? "" : `${dayLabel(day, conflictDay)}, `;
        out.push({
          kind: "move",
          eventId: e.id,
          ...span,
          label: `${prefix} ${other}${rangeOf(span, ctx.zone)}`,
        });
        break;
      }
    }
  }
  return out;
}

/** The conflicts of the shown days from today on. */
export function findConflicts(
  days: string[],
  byDay: Map<string, CalendarEvent[]>,
  zone: string,
  nowMs: number,
  today: string,
): Conflict[] {
  const now = floorQuarter(nowMs);
  const ctx: Ctx = { zone, now, byDay };
  const out: Conflict[] = [];
  for (const day of days) {
    if (day < today) continue;
    const listed = byDay.get(day) ?? [];
    const input = blockingTimed(listed).filter((e) => e.end > now);
    const starting = input
      .filter((e) => e.startDate === day)
      .sort((a, b) => a.start - b.start || b.end - a.end);
    for (const cluster of clusters(starting)) {
      const ids = cluster.map((e) => e.id).join("+");
      const span = {
        start: Math.min(...cluster.map((e) => e.start)),
        end: Math.max(...cluster.map((e) => e.end)),
      };
      const fixed = cluster.filter((e) => e.firmness === "fixed");
      for (const sub of clusters(fixed)) {
        const ordered = [...sub].sort(
          (a, b) =>
            Number(unsure(b)) - Number(unsure(a)) ||
            Number(!!b.response) - Number(!!a.response) ||
            (a.attendees?.length ?? 0) - (b.attendees?.length ?? 0) ||
            b.start - a.start,
        );
        const [first, second] = ordered;
        const people = (n: number) => (n === 1 ? "1 person" : `${n} people`);
        const respond =
          first.response === "needs-action"
            ? `Decline ${first.title}: you have not answered it yet.`
            : unsure(first)
              ? `Decline ${first.title}: it is only tentative.`
              : (first.attendees?.length ?? 0) < (second.attendees?.length ?? 0)
                ? `Ask to move ${first.title}: ${people(first.attendees?.length ?? 0)}, fewer to reschedule than ${second.title}.`
                : `Pick one and decline or reschedule ${first.title}.`;
        const s = {
          start: Math.min(...sub.map((e) => e.start)),
          end: Math.max(...sub.map((e) => e.end)),
        };
        out.push({
          id: `double-booked:${day}:${sub.map((e) => e.id).join("+")}`,
          kind: "double-booked",
          severity: "high",
          date: day,
          eventIds: ordered.map((e) => e.id),
          ...s,
          title: `Double-booked ${rangeOf(s, zone)}`,
          detail: `${namesList(sub.map((e) => e.title))} overlap. You can only be at one.`,
          suggestions: [
            { kind: "respond", eventId: first.id, label: respond },
            ...moveSuggestions(ctx, [ordered[0]], day, day, "Ask to move it to"),
          ],
        });
      }
      const movable = cluster
        .filter((e) => e.firmness === "movable")
        .sort((a, b) => lengthOf(a) - lengthOf(b));
      if (!movable.length) continue;
      const names = namesList(cluster.map((e) => e.title));
      if (fixed.length) {
        out.push({
          id: `overlap:${day}:${ids}`,
          kind: "overlap",
          severity: "medium",
          date: day,
          eventIds: [...movable, ...fixed].map((e) => e.id),
          ...span,
          title: `${movable[0].title} clashes with ${fixed[0].title}`,
          detail: `${names} overlap ${rangeOf(span, zone)}. Your plan is the one you can move.`,
          suggestions: moveSuggestions(ctx, movable, day, day, "Move to"),
        });
      } else {
        out.push({
          id: `overlap:${day}:${ids}`,
          kind: "overlap",
          severity: "low",
          date: day,
          eventIds: movable.map((e) => e.id),
          ...span,
          title: `Plans overlap ${rangeOf(span, zone)}`,
          detail: `${names} overlap ${rangeOf(span, zone)}.`,
          suggestions: moveSuggestions(ctx, movable.slice(1), day, day, "Move to"),
        });
      }
    }
    // Busy day: an away marker covers the day while plans are set on it.
    const markers = listed.filter(
      (e) =>
        !isTimed(e) &&
        e.busy &&
        e.firmness === "fixed" &&
        e.status !== "cancelled" &&
        e.response !== "declined",
    );
    const movableStarting = starting.filter((e) => e.firmness === "movable");
    for (const m of markers) {
      if (!movableStarting.length) break;
      const names = movableStarting.map((e) => e.title);
      const after = m.endDate > day ? m.endDate : day;
      out.push({
        id: `busy-day:${day}:${m.id}`,
        kind: "busy-day",
        severity: "medium",
        date: day,
        eventIds: movableStarting.map((e) => e.id),
        start: m.start,
        end: m.end,
        title: `${m.title} all day`,
        detail: `${namesList(names)} ${names.length === 1 ? "is" : "are"} planned while you are marked busy.`,
        suggestions: moveSuggestions(ctx, movableStarting, plusDays(after, 1), day, "Move to"),
      });
    }
    // No buffer: back-to-back events in different places.
    const placed = starting.filter(inPerson);
    for (let i = 0; i + 1 < placed.length; i++) {
      const [a, b] = [placed[i], placed[i + 1]];
      const gap = Math.round((b.start - a.end) / 60000);
      if (gap < 0 || gap >= 15) continue;
      if (a.location!.trim().toLowerCase() === b.location!.trim().toLowerCase()) continue;
      out.push({
        id: `no-buffer:${day}:${a.id}+${b.id}`,
        kind: "no-buffer",
        severity: "low",
        date: day,
        eventIds: [a.id, b.id],
        start: a.end,
        end: b.start,
        title: `No time to get to ${b.title}`,
        detail: `${a.title} ends at ${clockText(a.end, zone)} at ${a.location!.trim()}; ${b.title} starts ${gap === 0 ? "right after" : `${gap} min later`} at ${b.location!.trim()}.`,
        suggestions:
          b.firmness === "movable"
            ? []
            : [
                {
                  kind: "respond",
                  eventId: b.id,
                  label: `Ask to start ${b.title} 15 minutes later, or join it remotely.`,
                },
              ],
      });
    }
    // Overloaded: every input event listed under the day, clipped to the planning window.
    const w = planningWindow(day, zone);
    if (w) {
      const clipped = merge(
        input
          .map((e) => ({ start: Math.max(e.start, w.start), end: Math.min(e.end, w.end) }))
          .filter((s) => s.end > s.start),
      );
      const total = clipped.reduce((n, s) => n + (s.end - s.start), 0);
      if (total >= 0.75 * (w.end - w.start)) {
        const longest = gapsIn(w, clipped)
          .filter((g) => g.end - g.start >= QUARTER)
          .sort((a, b) => b.end - b.start - (a.end - a.start))[0];
        out.push({
          id: `overloaded:${day}`,
          kind: "overloaded",
          severity: "low",
          date: day,
          eventIds: [],
          ...w,
          title: `${lengthText(Math.round(total / 60000))} booked`,
          detail: longest
            ? `Your longest break is ${lengthText(Math.round((longest.end - longest.start) / 60000))}.`
            : "There is no break in your day.",
          suggestions: longest
            ? [
                {
                  kind: "protect",
                  start: longest.start,
                  end: longest.end,
                  label: `Keep ${rangeOf(longest, zone)} free`,
                },
              ]
            : [],
        });
      }
    }
  }
  return out.sort((a, b) => rank[a.severity] - rank[b.severity] || a.start - b.start);
}

export function guidanceLabel(conflicts: Conflict[]): string {
  const n = conflicts.filter((c) => c.severity !== "low").length;
  if (n === 0) return "Guidance: no conflicts";
  return `Guidance: ${n} conflict${n === 1 ? "" : "s"}`;
}
