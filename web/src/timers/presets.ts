/** Timer presets as the service keeps them, and how one becomes a run and reads in a list. */
import { defaultConfig, type PomodoroConfig, type StartSpec, type Target } from "./run";

export type Preset = {
  id: string;
  name: string;
  kind: "stopwatch" | "countdown" | "pomodoro";
  countdownSeconds: number | null;
  focusSeconds: number | null;
  shortBreakSeconds: number | null;
  longBreakSeconds: number | null;
  rounds: number | null;
  projectId: string | null;
  projectName: string | null;
  projectItemId: string | null;
  projectItemTitle: string | null;
  metricId: string | null;
  metricName: string | null;
  metricFactor: number | null;
  metricOffset: number | null;
};

export const kindLabels = {
  pomodoro: "Pomodoro",
  countdown: "Countdown",
  stopwatch: "Stopwatch",
} as const;

/** "{H} h {M} min", "{H} h", "{M} min {S} s", "{M} min" or "{S} s". */
export function durationText(seconds: number): string {
  const s = Math.max(0, Math.round(seconds));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const sec = s % 60;
  if (h > 0) return m > 0 ? `${h} h ${m} min` : `${h} h`;
  if (m > 0) return sec > 0 ? `${m} min ${sec} s` : `${m} min`;
  return `${sec} s`;
}

export function presetTarget(p: Preset): Target | null {
  if (p.projectId && p.projectName) {
    return {
      kind: "project",
      projectId: p.projectId,
      projectName: p.projectName,
      itemId: p.projectItemId,
      itemTitle: p.projectItemId ? p.projectItemTitle : null,
    };
  }
  if (p.metricId && p.metricName) {
    return {
      kind: "metric",
      metricId: p.metricId,
      metricName: p.metricName,
      factor: p.metricFactor ?? 1,
      offset: p.metricOffset ?? 0,
    };
  }
  return null;
}

export function presetConfig(p: Preset): PomodoroConfig {
  return {
    focus: p.focusSeconds ?? defaultConfig.focus,
    short: p.shortBreakSeconds ?? defaultConfig.short,
    long: p.longBreakSeconds ?? defaultConfig.long,
    rounds: p.rounds ?? defaultConfig.rounds,
  };
}

/**
 * The run a preset starts. A countdown without a length takes the account's countdown
 * preference rather than a one-second run.
 */
export function presetRun(p: Preset, countdownPreference: number): StartSpec {
  return {
    kind: p.kind,
    target: presetTarget(p),
    seconds:
      p.countdownSeconds && p.countdownSeconds >= 1 ? p.countdownSeconds : countdownPreference,
    config: presetConfig(p),
  };
}

export function presetDescription(p: Preset): string {
  const c = presetConfig(p);
  const details =
    p.kind === "pomodoro"
      ? `${durationText(c.focus)} focus, ${durationText(c.short)} break`
      : p.kind === "countdown"
        ? durationText(p.countdownSeconds ?? 0)
        : "Counts up";
  const target = presetTarget(p);
  const link = !target
    ? ""
    : target.kind === "project"
      ? `, tracks ${target.itemId ? (target.itemTitle ?? "this card") : target.projectName}`
      : `, tracks ${target.metricName}`;
  return `${kindLabels[p.kind]}: ${details}${link}`;
}
