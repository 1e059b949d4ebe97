import { request } from "../lib/core/api/client";
import { typed } from "../lib/core/api/operations";
import type { Page } from "../lib/core/records/pages";
import type { Occurrence, Schedule, SchedulePayload, TodayFeed } from "./types";

/** The schedules operations of the service API, with their request and answer types. */
export const schedulesApi = {
  list: typed<never, Page<Schedule>>("GET /api/schedules"),
  get: typed<never, Schedule>("GET /api/schedules/{scheduleId}"),
  occurrences: typed<never, Occurrence[]>("GET /api/schedules/occurrences"),
  today: typed<never, TodayFeed>("GET /api/today"),
  create: typed<SchedulePayload, Schedule>("POST /api/schedules"),
  update: typed<Partial<SchedulePayload> & { archived?: boolean }, Schedule>(
    "PATCH /api/schedules/{scheduleId}",
  ),
  split: typed<SchedulePayload & { fromDate: string }, Schedule>(
    "POST /api/schedules/{scheduleId}/split",
  ),
  remove: typed<never, unknown>("DELETE /api/schedules/{scheduleId}"),
  done: typed<{ onDate: string }, unknown>("POST /api/schedules/{scheduleId}/completions"),
  notDone: typed<never, unknown>("DELETE /api/schedules/{scheduleId}/completions/{date}"),
  skip: typed<{ onDate: string }, unknown>("POST /api/schedules/{scheduleId}/skips"),
  unskip: typed<never, unknown>("DELETE /api/schedules/{scheduleId}/skips/{date}"),
  move: typed<{ date: string; timeOfDay: string | null }, Occurrence>(
    "PUT /api/schedules/{scheduleId}/moves/{originalDate}",
  ),
  moveBack: typed<never, unknown>("DELETE /api/schedules/{scheduleId}/moves/{originalDate}"),
};

/**
 * The iCalendar exchange, beyond the fixed operation table: the export answers text/calendar,
 * the import takes the file's text (at most 1 MiB) and says what it made and what it left out.
 */
export interface ImportAnswer {
  created: { uid: string; name: string; id?: string }[];
  skipped: { uid: string; summary: string; reason: string }[];
  dryRun: boolean;
}
export const calendarExchange = {
  exportText: () => request<string>("GET", "/api/schedules/export"),
  importText: (ics: string, dryRun: boolean) =>
    request<ImportAnswer>("POST", "/api/schedules/import", { body: { ics, dryRun } }),
};
