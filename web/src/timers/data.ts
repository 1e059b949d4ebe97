import { typed } from "../lib/core/api/operations";
import { mutation, query } from "../lib/core/cache";
import type { Page } from "../lib/core/records/pages";
import { metricKeys } from "../metrics/data";
import type { Metric } from "../metrics/types";
import type { Preset } from "./presets";
import type { SaveRequest } from "./saving";
import type { SavedEntry } from "./finish";

export type PresetInput = {
  name: string;
  kind: Preset["kind"];
  countdownSeconds?: number;
  focusSeconds?: number;
  shortBreakSeconds?: number;
  longBreakSeconds?: number;
  rounds?: number;
  projectId?: string;
  projectItemId?: string;
  metricId?: string;
};

const api = {
  list: typed<never, Page<Preset>>("GET /api/timers"),
  get: typed<never, Preset>("GET /api/timers/{timerId}"),
  create: typed<PresetInput, Preset>("POST /api/timers"),
  update: typed<PresetInput, Preset>("PUT /api/timers/{timerId}"),
  remove: typed<never, unknown>("DELETE /api/timers/{timerId}"),
  metrics: typed<never, Page<Metric>>("GET /api/metrics"),
  log: typed<{ value: number; requestId: string }, SavedEntry>("POST /api/metrics/{metricId}/logs"),
};

export const timersKeys = { list: "timers:list", preset: "timers:preset" } as const;

export const presetsPage = query(
  (cursor?: string) => api.list({ query: { cursor } }),
  timersKeys.list,
);

export const presetById = query(
  (timerId: string) => api.get({ path: { timerId } }),
  timersKeys.preset,
);

/** Duration metrics not tied to a project, for linking. */
export const durationMetrics = query(
  async (q: string) =>
    (await api.metrics({ query: { q: q || undefined, unitKind: "duration", unlinked: true } }))
      .items,
  "metrics:list",
);

export const createPreset = mutation(
  (body: PresetInput) => api.create({ body }),
  [timersKeys.list, timersKeys.preset],
);

export const updatePreset = mutation(
  (timerId: string, body: PresetInput) => api.update({ path: { timerId }, body }),
  [timersKeys.list, timersKeys.preset],
);

export const deletePreset = mutation(
  (timerId: string) => api.remove({ path: { timerId } }),
  [timersKeys.list],
);

/** Sends a finished run's save. Project targets are saved once projects land. */
export const sendSave = mutation(async (request: SaveRequest): Promise<SavedEntry> => {
  if (request.to === "metric") {
    return api.log({ path: { metricId: request.metricId }, body: request.body });
  }
  throw new Error("Project time can't be saved here.");
}, metricKeys);
