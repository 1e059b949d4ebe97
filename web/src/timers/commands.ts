import { goTo } from "../lib/core/commands/appCommands";
import { registerCommands } from "../lib/core/commands/keyboard";
import type { Command } from "../lib/core/commands/types";
import { unlockAudio } from "../lib/core/tones";
import { act, timerState } from "./live";
import { isRunning } from "./run";
import * as S from "./store";

/** The palette commands of the timer (no default keys), enabled when they apply. */
export function timersCommands(finish: () => void): Command[] {
  const run = () => timerState().run;
  return [
    {
      id: "timers.run.pause",
      title: "Pause or resume the timer",
      category: "Timers",
      scope: "app",
      icon: "timer",
      enabled: () => !!run() && !run()!.done,
      run: () => {
        const r = run();
        if (!r) return false;
        act((now) => (isRunning(r) ? S.pause(now) : S.resume(now)));
      },
    },
    {
      id: "timers.run.finish",
      title: "Finish the timer",
      category: "Timers",
      scope: "app",
      icon: "timer",
      enabled: () => !!run(),
      run: () => {
        if (!run()) return false;
        finish();
      },
    },
    {
      id: "timers.alarm.stop",
      title: "Stop the alarm",
      category: "Timers",
      scope: "app",
      icon: "timer",
      enabled: () => !!timerState().alarm,
      run: () => {
        if (!timerState().alarm) return false;
        act(() => S.stopAlarm());
      },
    },
    {
      id: "timers.stopwatch.start",
      title: "Start a stopwatch",
      category: "Timers",
      scope: "app",
      icon: "timer",
      enabled: () => !run(),
      run: () => {
        if (run()) return false;
        unlockAudio();
        act((now) => S.start({ kind: "stopwatch" }, now));
      },
    },
  ];
}

let registered = false;
export function registerTimersCommands(): void {
  if (registered) return;
  registered = true;
  registerCommands(timersCommands(() => finishRequest()));
}

// The timer page's Finish, when it is shown; elsewhere finishing opens the timer page.
const openTimer = () => void goTo("/timers");
let finishRequest: () => void = openTimer;
export function setFinishHandler(f: (() => void) | undefined): void {
  finishRequest = f ?? openTimer;
}
