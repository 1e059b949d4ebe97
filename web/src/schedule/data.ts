import { createSignal } from "solid-js";
import { orUndefinedIfNotFound } from "../lib/core/api/errors";
import { mutation, query } from "../lib/core/cache";
import { schedulesApi } from "./api";
import type { Occurrence, Schedule, SchedulePayload } from "./types";

/** The schedule area's query keys, cached queries and mutations. */
export const scheduleKeys = {
  schedules: "schedule:schedules",
  occurrences: "schedule:occurrences",
  today: "schedule:today",
} as const;

/** What a change of schedules makes stale (the nutrition keys belong to meal plans). */
const changed = [
  scheduleKeys.schedules,
  scheduleKeys.occurrences,
  scheduleKeys.today,
  "nutrition:day",
  "nutrition:plan",
  "nutrition:shopping",
];

/**
 * The client's own day, sent as `today` with schedule reads: the service takes it only for an
 * account whose zone it does not know, so that "today", carried tasks and expiry agree with the
 * device. Pages that read schedules set it from the signed-in account.
 */
let clientToday: () => string | undefined = () => undefined;
export function useClientToday(fn: () => string | undefined) {
  clientToday = fn;
}

export const schedulePage = query(
  (status: "active" | "past", q: string, cursor: string | undefined) =>
    schedulesApi.list({
      query: { status, sort: "name", q: q || undefined, cursor, limit: 50, today: clientToday() },
    }),
  scheduleKeys.schedules,
);

export const scheduleById = query(
  (scheduleId: string): Promise<Schedule | undefined> =>
    orUndefinedIfNotFound(
      schedulesApi.get({ path: { scheduleId }, query: { today: clientToday() } }),
    ),
  scheduleKeys.schedules,
);

/** One chunk of at most 92 days: each chunk is its own entry, so a retry refetches only it. */
export const occurrenceChunk = query(
  (from: string, to: string): Promise<Occurrence[]> =>
    schedulesApi.occurrences({ query: { from, to, today: clientToday() } }),
  scheduleKeys.occurrences,
);

export const todayFeed = query(
  () => schedulesApi.today({ query: { today: clientToday() } }),
  scheduleKeys.today,
);

export const createSchedule = mutation(
  (body: SchedulePayload) => schedulesApi.create({ body }),
  changed,
);
export const updateSchedule = mutation(
  (scheduleId: string, body: Partial<SchedulePayload> & { archived?: boolean }) =>
    schedulesApi.update({ path: { scheduleId }, body }),
  changed,
);
export const splitSchedule = mutation(
  (scheduleId: string, body: SchedulePayload & { fromDate: string }) =>
    schedulesApi.split({ path: { scheduleId }, body }),
  changed,
);
export const deleteSchedule = mutation(
  (scheduleId: string) => schedulesApi.remove({ path: { scheduleId } }),
  changed,
);

const occurrenceChange = changed.slice(0, 6);

/**
 * Occurrence flags shown before the service answers: keyed "scheduleId:originalDate", dropped
 * once the reloads settle or the change fails.
 */
const [pendingFlags, setPendingFlags] = createSignal<
  ReadonlyMap<
    string,
    Partial<Pick<Occurrence, "done" | "skipped" | "date" | "timeOfDay" | "moved">>
  >
>(new Map());
export { pendingFlags };

function withFlag(key: string, flags: Partial<Occurrence>): () => void {
  setPendingFlags((m) => new Map(m).set(key, { ...(m.get(key) ?? {}), ...flags }));
  return () =>
    setPendingFlags((m) => {
      const n = new Map(m);
      n.delete(key);
      return n;
    });
}

const keyOf = (scheduleId: string, day: string) => `${scheduleId}:${day}`;

export const markDone = mutation(
  (scheduleId: string, day: string, done: boolean) =>
    done
      ? schedulesApi.done({ path: { scheduleId }, body: { onDate: day } })
      : schedulesApi.notDone({ path: { scheduleId, date: day } }),
  occurrenceChange,
).optimistic((scheduleId, day, done) =>
  withFlag(keyOf(scheduleId, day), done ? { done, skipped: false } : { done }),
);

export const markSkipped = mutation(
  (scheduleId: string, day: string, skipped: boolean) =>
    skipped
      ? schedulesApi.skip({ path: { scheduleId }, body: { onDate: day } })
      : schedulesApi.unskip({ path: { scheduleId, date: day } }),
  occurrenceChange,
).optimistic((scheduleId, day, skipped) => withFlag(keyOf(scheduleId, day), { skipped }));

export const moveOccurrence = mutation(
  (scheduleId: string, originalDate: string, date: string, timeOfDay: string | null) =>
    schedulesApi.move({ path: { scheduleId, originalDate }, body: { date, timeOfDay } }),
  occurrenceChange,
).optimistic((scheduleId, originalDate, date, timeOfDay) =>
  withFlag(keyOf(scheduleId, originalDate), { date, timeOfDay, moved: true }),
);

export const moveBack = mutation(
  (scheduleId: string, originalDate: string) =>
    schedulesApi.moveBack({ path: { scheduleId, originalDate } }),
  occurrenceChange,
);

/** An occurrence with the flags of changes still on their way. */
export function withPending(o: Occurrence): Occurrence {
  const p = pendingFlags().get(keyOf(o.scheduleId, o.originalDate));
  return p ? { ...o, ...p } : o;
}
