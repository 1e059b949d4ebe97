import { describe, expect, it } from "vitest";
import { occurrenceEvent, eventsByDay } from "../../src/schedule/events";
import {
  findConflicts,
  fitItIn,
  freeGaps,
  guidanceLabel,
  namesList,
} from "../../src/schedule/guidance";
import type { Occurrence } from "../../src/schedule/types";

const Z = "Europe/Berlin";
const occ = (o: Partial<Occurrence>): Occurrence => ({
  scheduleId: "s",
  name: "Plan",
  kind: "project",
  date: "2026-06-10",
  originalDate: "2026-06-10",
  timeOfDay: null,
  moved: false,
  done: false,
  skipped: false,
  metricId: null,
  projectId: null,
  planId: null,
  tagId: null,
  noteFolderId: null,
  recipeId: null,
  mealId: null,
  ...o,
});
const ev = (o: Partial<Occurrence>) => occurrenceEvent(occ(o), Z);
const local = (day: string, hhmm: string) =>
  Temporal.ZonedDateTime.from(`${day}T${hhmm}[${Z}]`).epochMilliseconds;
const clock = (ms: number) =>
  new Date(ms).toLocaleTimeString("en-GB", { timeZone: Z, hour: "2-digit", minute: "2-digit" });
import { Temporal } from "temporal-polyfill";

describe("free time", () => {
  it("at 20:50 today's window is empty", () => {
    expect(freeGaps("2026-06-10", [], Z, local("2026-06-10", "20:50"))).toEqual([]);
  });
  it("gaps around blocking plans, from now rounded up", () => {
    const gaps = freeGaps(
      "2026-06-10",
      [ev({ timeOfDay: "10:00" })],
      Z,
      local("2026-06-10", "08:05"),
    );
    expect(gaps.map((g) => [clock(g.start), clock(g.end)])).toEqual([
      ["08:15", "10:00"],
      ["11:00", "21:00"],
    ]);
  });
  it("fits untimed plans into the first gap where the rounded start still fits, never overlapping", () => {
    const day = "2026-06-10";
    const gaps = freeGaps(
      day,
      [
        ev({ scheduleId: "b", timeOfDay: "08:00", kind: "project" }),
        ev({ scheduleId: "c", timeOfDay: "09:10" }),
      ],
      Z,
      local(day, "07:50"),
    );
    const plans = [ev({ scheduleId: "x", kind: "note" }), ev({ scheduleId: "y", kind: "note" })];
    const fit = fitItIn(plans, gaps);
    expect([...fit.values()].map((s) => s && [clock(s.start), clock(s.end)])).toEqual([
      ["10:15", "10:45"],
      ["10:45", "11:15"],
    ]);
  });
});

describe("conflicts", () => {
  const day = "2026-06-10";
  const now = local(day, "06:00");
  it("two plans overlapping give one low conflict; the shortest is never suggested", () => {
    const events = [
      ev({ scheduleId: "long", name: "Long", timeOfDay: "09:00" }),
      ev({ scheduleId: "short", name: "Short", kind: "note", timeOfDay: "09:15" }),
    ];
    const c = findConflicts([day], eventsByDay(events), Z, now, day);
    expect(c.map((x) => [x.kind, x.severity])).toEqual([["overlap", "low"]]);
    expect(guidanceLabel(c)).toBe("Guidance: no conflicts");
    expect(c[0].suggestions.map((s) => s.eventId)).toEqual(["plans:long:2026-06-10"]);
    // Nearest to its own clock time; of two equally near (8:15 and 9:45) the earlier stays.
    expect(c[0].suggestions[0].label).toBe("Move to 8:15 AM – 9:15 AM");
  });
  it("a full day is overloaded, and a plan with no slot in 7 days gets no suggestion", () => {
    const events: ReturnType<typeof ev>[] = [];
    for (let d = 0; d < 8; d++) {
      const date = Temporal.PlainDate.from(day).add({ days: d }).toString();
      for (let h = 7; h < 21; h++)
        events.push(
          ev({
            scheduleId: `f${h}`,
            date,
            originalDate: date,
            timeOfDay: `${String(h).padStart(2, "0")}:00`,
          }),
        );
    }
    events.push(
      ev({ scheduleId: "extra", name: "Extra", date: day, timeOfDay: "09:00", kind: "note" }),
    );
    const c = findConflicts([day], eventsByDay(events), Z, now, day);
    expect(c.find((x) => x.kind === "overloaded")?.title).toBe("14 h booked");
    expect(c.find((x) => x.kind === "overloaded")?.detail).toBe("There is no break in your day.");
    expect(c.find((x) => x.kind === "overlap")?.suggestions).toEqual([]);
  });
  it("each kind: double-booked, busy day and no buffer", () => {
    const fixed = (id: string, t: string, minutes: number, extra: object = {}) => {
      const start = local(day, t);
      return {
        ...ev({ scheduleId: id, name: id, timeOfDay: t }),
        id,
        title: id,
        plan: undefined,
        firmness: "fixed" as const,
        start,
        end: start + minutes * 60000,
        ...extra,
      };
    };
    const a = fixed("Board", "10:00", 60, { attendees: [{ name: "x" }, { name: "y" }] });
    const b = fixed("Sync", "10:30", 30, { response: "needs-action" });
    const c1 = findConflicts([day], eventsByDay([a, b]), Z, now, day);
    expect(c1[0].kind).toBe("double-booked");
    expect(c1[0].severity).toBe("high");
    expect(c1[0].suggestions[0].label).toBe("Decline Sync: you have not answered it yet.");
    expect(guidanceLabel(c1)).toBe("Guidance: 1 conflict");

    const away = {
      ...ev({ scheduleId: "trip", name: "Trip" }),
      id: "trip",
      title: "Trip",
      plan: undefined,
      busy: true,
      firmness: "fixed" as const,
    };
    const plan = ev({ scheduleId: "p", name: "Piano", timeOfDay: "09:00" });
    const c2 = findConflicts([day], eventsByDay([away, plan]), Z, now, day);
    expect(c2.map((x) => [x.kind, x.title, x.detail])).toEqual([
      ["busy-day", "Trip all day", "Piano is planned while you are marked busy."],
    ]);
    expect(c2[0].suggestions[0].label).toBe("Move to Thursday, 9:00 AM – 10:00 AM");

    const x = fixed("Dentist", "09:00", 60, { location: "Main St 1" });
    const y = fixed("Lunch", "10:05", 60, { location: "Harbour Cafe" });
    const z = fixed("Call", "11:05", 30, { location: "https://meet.example" });
    const c3 = findConflicts([day], eventsByDay([x, y, z]), Z, now, day);
    expect(c3.map((k) => [k.kind, k.title, k.detail])).toEqual([
      [
        "no-buffer",
        "No time to get to Lunch",
        "Dentist ends at 10:00 AM at Main St 1; Lunch starts 5 min later at Harbour Cafe.",
      ],
    ]);
    expect(c3[0].suggestions[0].label).toBe(
      "Ask to start Lunch 15 minutes later, or join it remotely.",
    );
  });
  it("names lists", () => {
    expect([["A"], ["A", "B"], ["A", "B", "C"], ["A", "B", "C", "D", "E"]].map(namesList)).toEqual([
      "A",
      "A and B",
      "A, B and C",
      "A, B and 3 more",
    ]);
  });
});
