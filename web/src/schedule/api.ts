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
