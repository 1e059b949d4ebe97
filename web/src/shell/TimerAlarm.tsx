import { A } from "@solidjs/router";
import { Show, createEffect, createMemo, createSignal, on, onCleanup, onMount } from "solid-js";
import { audioTime, playTone, tones, unlockAudio, type Tone } from "../lib/core/tones";
import { alarmLock } from "../timers/alarmLock";
import { act, startLive, timerState } from "../timers/live";
import * as R from "../timers/run";
import * as S from "../timers/store";
import { nextBoundary } from "../timers/boundary";

const repeatMs = 2500;
// The instant whose beeps this tab scheduled on the audio clock (0: none).
let scheduledBoundary = 0;

export const alarmTexts: Record<S.Alarm, string> = {
  done: "Time's up",
  focus: "Break over: time to focus",
  short: "Focus session done: take a short break",
  long: "Focus cycle done: take a long break",
};

export function alarmTone(alarm: S.Alarm): Tone {
  return alarm === "done" ? tones.done : alarm === "focus" ? tones.focus : tones.break;
}

/**
 * The shell's timer pieces: ticks the stored run for the whole page, holds the alarm lock,
 * sounds the alarm in the owner tab, and shows the banner with "Open timer" and "Stop alarm".
 */
export function TimerAlarm() {
  const [owner, setOwner] = createSignal(false);
  const lock = alarmLock(typeof navigator !== "undefined" ? navigator.locks : undefined, setOwner);
  setOwner(lock.isOwner());
  const runText = createMemo(() => {
    const run = timerState().run;
    return run ? JSON.stringify(run) : null;
  });
  const alarm = createMemo(() => timerState().alarm);
  onMount(() => {
    const stop = startLive();
    const claim = () => lock.claim();
    // A press is a user's gesture: it may also let this tab's audio play.
    const press = () => {
      claim();
      if (timerState().run) unlockAudio();
    };
    window.addEventListener("pointerdown", press, true);
    window.addEventListener("keydown", press, true);
    window.addEventListener("focus", claim);
    onCleanup(() => {
      stop();
      lock.stop();
      window.removeEventListener("pointerdown", press, true);
      window.removeEventListener("keydown", press, true);
      window.removeEventListener("focus", claim);
    });
  });

  // While the owner sees an alarm: beep at once and every 2.5 s until it is cleared.
  createEffect(
    on(alarm, (alarm) => {
      if (!alarm) return;
      let cancel = () => {};
      const beep = () => {
        if (owner()) cancel = playTone(alarmTone(alarm));
      };
      // The beeps scheduled on the audio clock for this boundary already sounded.
      if (Math.abs(Date.now() - scheduledBoundary) >= repeatMs) beep();
      const repeat = setInterval(beep, repeatMs);
      onCleanup(() => {
        clearInterval(repeat);
        cancel();
      });
    }),
  );

  // A hidden tab's timers are throttled: the owner also schedules the next boundary's beeps
  // on the audio clock, which keeps time, and cancels them whenever the run changes.
  createEffect(
    on([runText, owner], () => {
      const run = R.parseRun(runText());
      const now = Date.now();
      const next = run && nextBoundary(run, now);
      const clock = audioTime();
      if (!next || clock === null || !owner()) return;
      const cancel = playTone(alarmTone(next.alarm), clock + (next.at - now) / 1000);
      scheduledBoundary = next.at;
      onCleanup(() => {
        if (Date.now() < next.at) {
          cancel();
          scheduledBoundary = 0;
        }
      });
    }),
  );

  return (
    <Show when={timerState().alarm}>
      {(alarm) => (
        <div class="timer-alarm" role="alert">
          <p>{alarmTexts[alarm()]}</p>
          <A class="button" href="/timers">
            Open timer
          </A>
          <button type="button" class="button primary" onClick={() => act(() => S.stopAlarm())}>
            Stop alarm
          </button>
        </div>
      )}
    </Show>
  );
}

/** The Timers entry's clock in the navigation while a run exists. */
export function TimerNavClock() {
  return (
    <Show when={timerState().run}>
      {(run) => (
        <span class="nav-timer-clock">{R.clockText(R.shownSeconds(run(), timerState().now))}</span>
      )}
    </Show>
  );
}
