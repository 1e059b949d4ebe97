import { settingAt, type useSettings } from "../lib/core/prefs/preferences";
import { defaultConfig, maxRecordedSeconds, type PomodoroConfig } from "./run";

export type TimerPrefs = { countdownSeconds: number; pomodoro: PomodoroConfig };
export const defaultCountdownSeconds = 600;

function seconds(v: unknown, fallback: number): number {
  return typeof v === "number" && Number.isFinite(v) && v >= 1 && v <= maxRecordedSeconds
    ? Math.round(v)
    : fallback;
}

/** The quick-start lengths from the account's `timer.*` settings, else the defaults. */
export function timerPrefs(settings: ReturnType<ReturnType<typeof useSettings>>): TimerPrefs {
  const at = (k: string) => settingAt(settings, `timer.${k}`);
  const rounds = at("pomodoroRounds");
  return {
    countdownSeconds: seconds(at("countdownSeconds"), defaultCountdownSeconds),
    pomodoro: {
      focus: seconds(at("pomodoroFocusSeconds"), defaultConfig.focus),
      short: seconds(at("pomodoroShortBreakSeconds"), defaultConfig.short),
      long: seconds(at("pomodoroLongBreakSeconds"), defaultConfig.long),
      rounds:
        typeof rounds === "number" && Number.isInteger(rounds) && rounds >= 1 && rounds <= 100
          ? rounds
          : defaultConfig.rounds,
    },
  };
}
