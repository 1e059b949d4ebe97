import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { Temporal } from "temporal-polyfill";
import { fallsOn, nextDates } from "../../src/schedule/rule";
import { defaultName } from "../../src/schedule/kinds";
import {
  previewText,
  ruleWording,
  time12,
  wordingWithTime,
  ordinal,
} from "../../src/schedule/wording";
import { isExpired } from "../../src/schedule/expiry";
import { formPayload, newFormValues, validateForm, withFreq } from "../../src/schedule/form";
import { calendarEvents, occurrenceEvent } from "../../src/schedule/events";
import { dayPieces } from "../../src/schedule/layout";
import { chunks, focusDay, rangeText, viewRange, viewTitle } from "../../src/schedule/views";
import { moveLink, newScheduleLink, readPrefill } from "../../src/schedule/links";
import type { Occurrence, RuleFields } from "../../src/schedule/types";

const vectors = JSON.parse(
  readFileSync(
    new URL("../../../service/tests/unit/schedule_vectors.json", import.meta.url),
    "utf8",
  ),
) as {
  fallsOn: { why: string; rule: RuleFields; days: Record<string, boolean> }[];
  nextDates: { why: string; rule: RuleFields; from: string; count: number; dates: string[] }[];
  defaultNames: { kind: string; subject: string | null; name: string }[];
};

describe("the rule, with the vectors the service tests too", () => {
  it.each(vectors.fallsOn)("$why", ({ rule, days }) => {
    for (const [day, expected] of Object.entries(days))
      expect([day, fallsOn(rule, day)]).toEqual([day, expected]);
  });
  it.each(vectors.nextDates)("$why", ({ rule, from, count, dates }) => {
    expect(nextDates(rule, count, from)).toEqual(dates);
  });
  it.each(vectors.defaultNames)("default name of $kind", ({ kind, subject, name }) => {
    expect(defaultName(kind, subject)).toBe(name);
  });
});

const rule = (r: Partial<RuleFields>): RuleFields => ({
  freq: "week",
  interval: 1,
  byWeekday: [],
  byMonthday: [],
  startsOn: "2026-01-05",
  endsOn: null,
  ...r,
});

describe("wording", () => {
  it.each([
    [rule({ freq: "once" }), "Once, Mon Jan 5"],
    [rule({ freq: "day" }), "Every day"],
    [rule({ freq: "day", interval: 3 }), "Every 3 days"],
    [rule({ byWeekday: [1, 2, 3, 4, 5, 6, 7] }), "Every day"],
    [rule({ byWeekday: [5, 4, 3, 2, 1, 1] }), "Weekdays"],
    [rule({ byWeekday: [6, 7] }), "Weekends"],
    [rule({ byWeekday: [1] }), "Every Monday"],
    [rule({ byWeekday: [1, 3, 5] }), "Mon, Wed, Fri"],
    [rule({ byWeekday: [1], interval: 2 }), "Every other Monday"],
    [rule({ byWeekday: [1], interval: 3 }), "Every 3rd Monday"],
    [rule({ byWeekday: [1, 4], interval: 2 }), "Every other week: Mon, Thu"],
    [rule({ byWeekday: [1, 4], interval: 4 }), "Every 4 weeks: Mon, Thu"],
    [rule({ byWeekday: [], interval: 4 }), "Every 4 weeks"],
    [rule({ freq: "month", byMonthday: [5, 1, -1] }), "1st, 5th and last day of the month"],
    [rule({ freq: "month", byMonthday: [-1], interval: 2 }), "Last day of every other month"],
    [rule({ freq: "month", byMonthday: [22], interval: 3 }), "22nd of every 3rd month"],
  ])("%#: %s", (r, text) => expect(ruleWording(r)).toBe(text));
  it("ordinals and times", () => {
    expect([1, 2, 3, 4, 11, 12, 13, 21, 112].map(ordinal)).toEqual([
      "1st",
      "2nd",
      "3rd",
      "4th",
      "11th",
      "12th",
      "13th",
      "21st",
      "112th",
    ]);
    expect([time12("00:05"), time12("12:00"), time12("19:05:00")]).toEqual([
      "12:05 AM",
      "12:00 PM",
      "7:05 PM",
    ]);
    expect(wordingWithTime(rule({ byWeekday: [1], interval: 2 }), "09:00")).toBe(
      "Every other Monday, 9:00 AM",
    );
    expect(previewText([])).toBe("No upcoming dates yet.");
    expect(previewText(["2026-01-05", "2026-01-19"])).toBe("Next: Mon, Jan 5 · Mon, Jan 19");
  });
});

describe("expiry", () => {
  const base = {
    freq: "once" as const,
    startsOn: "2026-01-01",
    endsOn: null,
    awaitingResolution: false,
    movedTo: null,
  };
  it.each([
    [base, true],
    [{ ...base, awaitingResolution: true }, false],
    [{ ...base, movedTo: "2026-01-10" }, false],
    [{ ...base, freq: "week" as const, endsOn: "2026-01-09" }, true],
    [{ ...base, freq: "week" as const }, false],
  ])("%#", (s, expected) => expect(isExpired(s, "2026-01-10")).toBe(expected));
});

describe("the form", () => {
  it("switches, checks and payload", () => {
    const v = newFormValues("2026-01-07");
    expect(v.byWeekday).toEqual([3]);
    expect(withFreq({ ...v, byWeekday: [] }, "week")).toEqual({ freq: "week", byWeekday: [1] });
    expect(withFreq(v, "month")).toEqual({ freq: "month", byMonthday: [1] });
    expect(withFreq({ ...v, endsOn: "2026-02-01", interval: "3" }, "once")).toEqual({
      freq: "once",
      endsOn: "",
      interval: "1",
    });
    expect(
      newFormValues(
        "2026-01-07",
        readPrefill(new URLSearchParams("kind=task&freq=week&startsOn=bad")),
      ).freq,
    ).toBe("once");
    expect(validateForm({ ...v, kind: "task", name: " " }).name).toBe("Give the task a name");
    expect(validateForm({ ...v, interval: "0" }).interval).toBe("At least 1");
    expect(validateForm({ ...v, kind: "metric", metricId: "" }).metricId).toBe("Choose a metric");
    expect(formPayload({ ...v, kind: "metric", metricId: "m1" }, "Weight")).toMatchObject({
      name: "Log Weight",
      metricId: "m1",
      noteFolderId: null,
    });
    expect(validateForm({ ...v, interval: "1001" }).interval).toBe("At most 1000");
    expect(validateForm({ ...v, byWeekday: [] }).byWeekday).toBe("Pick at least one weekday");
    expect(validateForm({ ...v, endsOn: "2026-01-01" }).endsOn).toBe(
      "Must be on or after the start",
    );
    const p = formPayload({ ...v, freq: "once", endsOn: "2026-03-01", byWeekday: [3, 1] });
    expect([p.name, p.interval, p.endsOn, p.byWeekday]).toEqual(["Log a metric", 1, null, []]);
    expect(formPayload({ ...v, freq: "month", byMonthday: [-1, 5, 1, 5] }).byMonthday).toEqual([
      1, 5, -1,
    ]);
  });
  it("links", () => {
    expect(newScheduleLink({ startsOn: "2026-01-01", kind: "task", freq: "", servings: 2 })).toBe(
      "/schedule/create?kind=task&startsOn=2026-01-01&servings=2",
    );
    expect(
      moveLink({
        scheduleId: "s",
        originalDate: "2026-01-05",
        date: "2026-01-06",
        timeOfDay: "09:00:00",
      }),
    ).toBe("/schedule/s/move?date=2026-01-05&to=2026-01-06&time=09:00");
  });
});

const occ = (o: Partial<Occurrence>): Occurrence => ({
  scheduleId: "s",
  name: "Plan",
  kind: "task",
  date: "2026-03-08",
  originalDate: "2026-03-08",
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
const iso = (ms: number) => new Date(ms).toISOString();

describe("events in the account's zone", () => {
  it("spring gap forward, overlap earlier, 23:30 + 60 min ends the next day", () => {
    expect(iso(occurrenceEvent(occ({ timeOfDay: "02:30" }), "America/New_York").start)).toBe(
      "2026-03-08T07:30:00.000Z",
    );
    expect(
      iso(occurrenceEvent(occ({ date: "2026-03-29", timeOfDay: "02:30" }), "Europe/Berlin").start),
    ).toBe("2026-03-29T01:30:00.000Z");
    expect(
      iso(occurrenceEvent(occ({ date: "2026-10-25", timeOfDay: "02:30" }), "Europe/Berlin").start),
    ).toBe("2026-10-25T00:30:00.000Z");
    const late = occurrenceEvent(
      occ({ date: "2026-01-10", timeOfDay: "23:30", kind: "project" }),
      "Europe/Berlin",
    );
    expect([late.allDay, late.startDate, late.endDate]).toEqual([
      false,
      "2026-01-10",
      "2026-01-11",
    ]);
    const untimed = occurrenceEvent(occ({}), "America/New_York");
    expect((untimed.end - untimed.start) / 3600000).toBe(23);
  });
  it("a 09:00 plan on the New York spring Sunday sits on the 9 AM row; a late one is cut at midnight", () => {
    const events = [occurrenceEvent(occ({ timeOfDay: "09:00" }), "America/New_York")];
    expect(dayPieces("2026-03-08", events, "America/New_York")[0].top).toBe(540);
    const late = [
      occurrenceEvent(
        occ({ date: "2026-01-10", timeOfDay: "23:30", kind: "project" }),
        "Europe/Berlin",
      ),
    ];
    expect(dayPieces("2026-01-10", late, "Europe/Berlin").map((p) => [p.top, p.bottom])).toEqual([
      [1410, 1440],
    ]);
    expect(
      dayPieces("2026-01-11", late, "Europe/Berlin").map((p) => [
        p.top,
        p.bottom,
        p.continuesBefore,
      ]),
    ).toEqual([[0, 30, true]]);
  });
  it("grid columns: A 9–10, B 9:30–10:30, C 10–11 share one cluster", () => {
    const z = "UTC";
    const e = (id: string, t: string) => ({
      ...occurrenceEvent(occ({ scheduleId: id, timeOfDay: t, kind: "project" }), z),
    });
    const pieces = dayPieces("2026-03-08", [e("A", "09:00"), e("B", "09:30"), e("C", "10:00")], z);
    const by = Object.fromEntries(pieces.map((p) => [p.event.plan!.scheduleId, [p.left, p.width]]));
    expect(by).toEqual({ A: [0, 0.5], B: [0.5, 0.5], C: [0, 0.5] });
  });
  it("carries yesterday's unresolved task to today", () => {
    const events = calendarEvents([], "UTC", {
      date: "2026-03-08",
      occurrences: [
        occ({ date: "2026-03-07", originalDate: "2026-03-07" }),
        occ({ scheduleId: "t" }),
      ],
    });
    expect(events.map((e) => [e.id, e.startDate, e.plan?.carriedFrom])).toEqual([
      ["plans:carried:s:2026-03-07", "2026-03-08", "2026-03-07"],
    ]);
  });
});

describe("views", () => {
  const d = Temporal.PlainDate.from;
  it("ranges, titles, chunks and the focus day", () => {
    expect(viewRange("month", d("2026-03-15"), 1)).toEqual({
      from: d("2026-02-23"),
      to: d("2026-04-05"),
    });
    expect(viewRange("week", d("2026-03-15"), 7).from.toString()).toBe("2026-03-15");
    expect(viewTitle("quarter", d("2026-05-15"), 1)).toBe("Q2 2026");
    expect(rangeText(d("2026-01-05"), d("2026-01-11"))).toBe("Jan 5 – 11");
    expect(rangeText(d("2026-01-29"), d("2026-02-04"))).toBe("Jan 29 – Feb 4");
    expect(chunks(d("2026-01-01"), d("2026-12-31")).map((c) => c.to.toString())).toEqual([
      "2026-04-02",
      "2026-07-03",
      "2026-10-03",
      "2026-12-31",
    ]);
    expect(focusDay("month", d("2026-03-15"), d("2026-02-24"), 1).toString()).toBe("2026-03-15");
    expect(focusDay("month", d("2026-04-01"), d("2026-02-24"), 1, d("2026-03-31")).toString()).toBe(
      "2026-04-01",
    );
  });
});

describe("sources and all-day rows", () => {
  it("reads calendar:hidden as a list of strings, anything else as empty", async () => {
    const { parseHidden } = await import("../../src/schedule/sources");
    expect([
      parseHidden('["plans"]'),
      parseHidden("{}"),
      parseHidden("[1]"),
      parseHidden("oops"),
      parseHidden(null),
    ]).toEqual([["plans"], [], [], [], []]);
  });
  it("puts all-day bars into the first row where they fit", async () => {
    const { allDayBars } = await import("../../src/schedule/layout");
    const days = ["2026-03-02", "2026-03-03", "2026-03-04"];
    const e = (id: string, date: string) =>
      occurrenceEvent(occ({ scheduleId: id, date, originalDate: date }), "UTC");
    const bars = allDayBars(days, [
      e("a", "2026-03-02"),
      e("b", "2026-03-02"),
      e("c", "2026-03-03"),
    ]);
    expect(bars.map((b) => [b.event.plan!.scheduleId, b.column, b.span, b.row])).toEqual([
      ["a", 0, 1, 0],
      ["b", 0, 1, 1],
      ["c", 1, 1, 0],
    ]);
  });
});

describe("swipes", () => {
  it.each([
    [-80, 0, 1000, 1],
    [80, 10, 1000, -1],
    [-79, 0, 1000, 0],
    [-40, 0, 200, 1],
    [-40, 0, 400, 0],
    [-100, 70, 100, 0],
  ])("dx %d dy %d in %d ms steps %d", async (dx, dy, ms, expected) => {
    const { swipeStep } = await import("../../src/schedule/gestures");
    expect(swipeStep(dx, dy, ms)).toBe(expected);
  });
});
