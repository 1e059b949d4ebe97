import { Temporal } from "temporal-polyfill";
import { mutation, query, revalidate } from "../lib/core/cache";
import { metricsApi, type MetricInput } from "./api";
import type { Entry, EntryValue, Metric, Unit, UnitKind } from "./types";

/** The metrics area's query keys, cached queries and mutations. */
export const metricsKeys = {
  list: "metrics:list",
  metric: "metrics:metric",
  units: "metrics:units",
  series: "metrics:series",
  days: "metrics:days",
  logPage: "metrics:log-page",
  logEntry: "metrics:log-entry",
} as const;

/** Every metric key with the goal keys (a metric's entries move its goals). */
export const metricKeys = [
  ...Object.values(metricsKeys),
  "goals:list",
  "goals:goal",
  "goals:series",
  "schedule:schedules",
];

export const metricsPage = query(
  (archived: boolean, cursor?: string) =>
    metricsApi.list({ query: archived ? { archivedOnly: true, cursor } : { cursor } }),
  metricsKeys.list,
);

export const metricById = query(
  (metricId: string) => metricsApi.get({ path: { metricId } }),
  metricsKeys.metric,
);

export const unitsPage = query(
  (q: string, kind?: UnitKind) =>
    metricsApi.units({ query: { q: q || undefined, kind, limit: 100 } }),
  metricsKeys.units,
);

export const metricDays = query(
  async (metricId: string, from?: string, to?: string) =>
    (await metricsApi.days({ path: { metricId }, query: { from, to } })).days,
  metricsKeys.days,
);

/** The last 4 weeks of every metric, for the list's latest values. */
export const recentSeries = query(async (today: string) => {
  const from = Temporal.PlainDate.from(today).subtract({ days: 27 }).toString();
  return (await metricsApi.series({ query: { from, to: today } })).series;
}, metricsKeys.series);

export const entriesPage = query(
  (metricId: string, order: "asc" | "desc", from?: string, to?: string, cursor?: string) =>
    metricsApi.entries({
      path: { metricId },
      query: { order: order === "asc" ? "asc" : undefined, from, to, cursor },
    }),
  metricsKeys.logPage,
);

export const entryById = query(
  (metricId: string, logId: string) => metricsApi.entry({ path: { metricId, logId } }),
  metricsKeys.logEntry,
);

export const createUnit = mutation(
  (u: {
    code: string;
    name: string;
    symbol: string;
    kind: UnitKind;
    factor?: number;
  }): Promise<Unit> => metricsApi.createUnit({ body: u }),
  metricKeys,
);

export const createMetric = mutation(
  (input: MetricInput): Promise<Metric> => metricsApi.create({ body: input }),
  [...metricKeys, "search:all"],
);

export const updateMetric = mutation(
  (metricId: string, input: MetricInput): Promise<Metric> =>
    metricsApi.update({ path: { metricId }, body: input }),
  [...metricKeys, "projects:board", "search:all"],
);

export const deleteMetric = mutation(
  (metricId: string) => metricsApi.remove({ path: { metricId } }),
  [...metricKeys, "projects:board", "search:all"],
);

export const moveMetric = mutation(
  (metricId: string, index: number) => metricsApi.move({ path: { metricId }, body: { index } }),
  metricKeys,
);

export const logEntry = mutation(
  (
    metricId: string,
    body: { value: EntryValue; note?: string; occurredAt?: string; projectItemId?: string },
  ): Promise<Entry> => metricsApi.log({ path: { metricId }, body }),
  metricKeys,
);

export const changeEntry = mutation(
  (
    metricId: string,
    logId: string,
    body: { value?: EntryValue; note?: string; projectItemId?: string | null },
  ) => metricsApi.changeEntry({ path: { metricId, logId }, body }),
  metricKeys,
);

export const deleteEntry = mutation(
  (metricId: string, logId: string) => metricsApi.deleteEntry({ path: { metricId, logId } }),
  metricKeys,
);

export const reloadMetrics = () => revalidate(metricKeys);
