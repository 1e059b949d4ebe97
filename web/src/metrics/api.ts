import { typed } from "../lib/core/api/operations";
import type { Page } from "../lib/core/records/pages";
import type { DailyAgg, DailyValue, Entry, EntryValue, Metric, Unit, UnitKind } from "./types";

export interface MetricInput {
  name?: string;
  unitId?: string;
  description?: string;
  allowMultiplePerDay?: boolean;
  dailyAgg?: DailyAgg;
  statement?: string | null;
  archived?: boolean;
}

/** The metrics operations of the service API. */
export const metricsApi = {
  list: typed<never, Page<Metric>>("GET /api/metrics"),
  get: typed<never, Metric>("GET /api/metrics/{metricId}"),
  units: typed<never, Page<Unit>>("GET /api/units"),
  createUnit: typed<
    { code: string; name: string; symbol: string; kind: UnitKind; factor?: number },
    Unit
  >("POST /api/units"),
  create: typed<MetricInput, Metric>("POST /api/metrics"),
  update: typed<MetricInput, Metric>("PATCH /api/metrics/{metricId}"),
  remove: typed<never, unknown>("DELETE /api/metrics/{metricId}"),
  move: typed<{ index: number }, Metric>("POST /api/metrics/{metricId}/move"),
  days: typed<never, { days: DailyValue[] }>("GET /api/metrics/{metricId}/days"),
  series: typed<never, { series: { metricId: string; days: DailyValue[] }[] }>(
    "GET /api/metric-logs",
  ),
  entries: typed<never, Page<Entry>>("GET /api/metrics/{metricId}/logs"),
  entry: typed<never, Entry>("GET /api/metrics/{metricId}/logs/{logId}"),
  log: typed<
    { value: EntryValue; note?: string; occurredAt?: string; projectItemId?: string },
    Entry
  >("POST /api/metrics/{metricId}/logs"),
  changeEntry: typed<{ value?: EntryValue; note?: string; projectItemId?: string | null }, Entry>(
    "PATCH /api/metrics/{metricId}/logs/{logId}",
  ),
  deleteEntry: typed<never, unknown>("DELETE /api/metrics/{metricId}/logs/{logId}"),
};
