import { createSignal, For } from "solid-js";
import { setSettingAt, useSettings, useUpdateSettings } from "../lib/core/prefs/preferences";
import { timerPrefs } from "./prefs";

type Setting = {
  id: string;
  label: string;
  path: string;
  /** Minutes shown for a stored value (seconds), or the count itself for sessions. */
  minutes: boolean;
  read: (p: ReturnType<typeof timerPrefs>) => number;
};

const pomodoro: Setting[] = [
  {
    id: "focus",
    label: "Focus",
    path: "timer.pomodoroFocusSeconds",
    minutes: true,
    read: (p) => p.pomodoro.focus,
  },
  {
    id: "short",
    label: "Short break",
    path: "timer.pomodoroShortBreakSeconds",
    minutes: true,
    read: (p) => p.pomodoro.short,
  },
  {
    id: "long",
    label: "Long break",
    path: "timer.pomodoroLongBreakSeconds",
    minutes: true,
    read: (p) => p.pomodoro.long,
  },
  {
    id: "rounds",
    label: "Sessions",
    path: "timer.pomodoroRounds",
    minutes: false,
    read: (p) => p.pomodoro.rounds,
  },
];
const countdown: Setting = {
  id: "countdown",
  label: "Length (min)",
  path: "timer.countdownSeconds",
  minutes: true,
  read: (p) => p.countdownSeconds,
};

/** The stored value for typed text, or a message. */
export function settingValue(text: string, minutes: boolean): number | string {
  const n = Number(text);
  if (text.trim() === "" || !Number.isFinite(n) || n <= 0)
    return minutes ? "Enter a length." : "Enter a whole number of sessions.";
  if (!minutes) {
    if (!Number.isInteger(n)) return "Enter a whole number of sessions.";
    return n > 100 ? "At most 100 sessions." : n;
  }
  const seconds = Math.round(n * 60);
  if (seconds < 1) return "At least a second.";
  return seconds > 604800 ? "At most 7 days." : seconds;
}

function SettingField(props: { setting: Setting }) {
  const settings = useSettings();
  const update = useUpdateSettings();
  const [error, setError] = createSignal<string>();
  const id = `settings-timer-${props.setting.id}`;
  const shown = () => {
    const v = props.setting.read(timerPrefs(settings()));
    return String(props.setting.minutes ? Math.round((v / 60) * 100) / 100 : v);
  };
  return (
    <div class="field" classList={{ invalid: !!error() }}>
      <label for={id}>{props.setting.label}</label>
      <input
        id={id}
        type="number"
        step="any"
        min={props.setting.minutes ? "0.5" : "1"}
        value={shown()}
        aria-invalid={!!error()}
        aria-describedby={error() ? `${id}-error` : undefined}
        onChange={(e) => {
          const v = settingValue(e.currentTarget.value, props.setting.minutes);
          if (typeof v === "string") return setError(v);
          setError(undefined);
          update((s) => setSettingAt(s, props.setting.path, v)).catch(() =>
            setError("Could not save this setting."),
          );
        }}
      />
      {error() && (
        <p id={`${id}-error`} class="field-error">
          {error()}
        </p>
      )}
    </div>
  );
}

/** The Timer section of the settings page: the quick-start lengths. */
export function TimerSettings() {
  return (
    <>
      <fieldset class="stack">
        <legend>Pomodoro</legend>
        <p class="field-description">
          The quick-start Pomodoro on the timer page. Lengths are in minutes.
        </p>
        <For each={pomodoro}>{(s) => <SettingField setting={s} />}</For>
      </fieldset>
      <fieldset class="stack">
        <legend>Countdown</legend>
        <p class="field-description">
          How long the quick-start Countdown runs when you haven't typed a time.
        </p>
        <SettingField setting={countdown} />
      </fieldset>
    </>
  );
}
