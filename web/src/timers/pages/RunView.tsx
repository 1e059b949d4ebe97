import { A } from "@solidjs/router";
import { For, Show, createEffect, createSignal, onCleanup } from "solid-js";
import { displayMessage, isRetryable } from "../../lib/core/api/errors";
import { setPageTitle } from "../../lib/core/shell/pageTitle";
import { act, timerState } from "../live";
import * as R from "../run";
import * as S from "../store";
import { finishLabel, retryDelayMs } from "../saving";
import { finishRun, type Finished } from "../finish";
import { durationText } from "../presets";
import { sendSave } from "../data";
import { LinkPanel } from "./LinkPanel";
import { setFinishHandler } from "../commands";

export type SavedMessage = { text: string; href: string };

const offlineText = "Not saved yet: it saves when you're back online.";

/** Holds a screen wake lock while `active()` and the page is visible. */
function useWakeLock(active: () => boolean) {
  let sentinel: WakeLockSentinel | null = null;
  const release = () => {
    void sentinel?.release().catch(() => {});
    sentinel = null;
  };
  const sync = () => {
    if (active() && document.visibilityState === "visible") {
      if (!sentinel && "wakeLock" in navigator) {
        navigator.wakeLock.request("screen").then(
          (s) => {
            if (active() && document.visibilityState === "visible" && !sentinel) sentinel = s;
            else void s.release();
          },
          () => {},
        );
      }
    } else release();
  };
  createEffect(sync);
  document.addEventListener("visibilitychange", sync);
  onCleanup(() => {
    document.removeEventListener("visibilitychange", sync);
    release();
  });
}

/** The running timer: clock, progress, controls, linking and finishing. */
export function RunView(props: { run: R.Run; onSaved: (m: SavedMessage) => void }) {
  const now = () => timerState().now;
  const run = () => props.run;
  const [saving, setSaving] = createSignal(false);
  const [error, setError] = createSignal<string>();
  const [offline, setOffline] = createSignal(false);
  const [cardFailed, setCardFailed] = createSignal(false);
  const [discarding, setDiscarding] = createSignal(false);
  const running = () => R.isRunning(run());
  const shown = () => R.clockText(R.shownSeconds(run(), now()));
  const recorded = () => R.recordedSeconds(run(), now());

  useWakeLock(() => running());
  createEffect(() => setPageTitle(`${shown()} · ${R.runLabel(run())}`));
  onCleanup(() => setPageTitle(undefined));

  let retryTimer: ReturnType<typeof setTimeout> | undefined;
  let failures = 0;
  const finish = async (withoutCard = false, quiet = false) => {
    if (saving()) return;
    setSaving(true);
    if (!quiet) setError(undefined);
    clearTimeout(retryTimer);
    let done: Finished;
    try {
      done = await finishRun(sendSave, Date.now, () => crypto.randomUUID(), withoutCard);
    } finally {
      setSaving(false);
    }
    act(() => {});
    if (done.outcome === "saved") {
      setOffline(false);
      props.onSaved({
        text: `Saved ${durationText(done.seconds)} on ${done.place}.`,
        href: `/metrics/${done.entry.metricId}/logs/${done.entry.id}/edit`,
      });
    } else if (done.outcome === "failed") {
      if (isRetryable(done.error)) {
        // No answer: keep the run paused and send again under the same save id.
        setOffline(true);
        failures++;
        retryTimer = setTimeout(() => void finish(withoutCard, true), retryDelayMs(failures));
      } else {
        setOffline(false);
        setError(displayMessage(done.error));
        const t = run().target;
        if (t?.kind === "project" && t.itemId && !withoutCard) setCardFailed(true);
      }
    }
  };
  setFinishHandler(() => void finish());
  onCleanup(() => setFinishHandler(undefined));
  const retryNow = () => {
    if (offline() && !saving()) void finish(false, true);
  };
  const onVisible = () => document.visibilityState === "visible" && retryNow();
  window.addEventListener("online", retryNow);
  document.addEventListener("visibilitychange", onVisible);
  onCleanup(() => {
    clearTimeout(retryTimer);
    window.removeEventListener("online", retryNow);
    document.removeEventListener("visibilitychange", onVisible);
  });

  const dots = () =>
    Array.from({ length: run().config.rounds }, (_, i) => {
      const round = i + 1;
      return round < run().round || (round === run().round && run().phase !== "focus");
    });

  return (
    <section class="timer-run" aria-labelledby="timer-label">
      <p id="timer-label" class="timer-label">
        {R.runLabel(run())}
      </p>
      <Show when={run().target}>{(t) => <p class="timer-target">{R.targetName(t())}</p>}</Show>
      <p class="timer-clock" classList={{ paused: !running() }} aria-live="off">
        {shown()}
      </p>
      <Show when={run().kind !== "stopwatch"}>
        <div
          class="timer-progress"
          role="progressbar"
          aria-label="Progress"
          aria-valuemin="0"
          aria-valuemax="100"
          aria-valuenow={Math.round(R.progress(run(), now()) * 100)}
        >
          <span style={{ width: `${Math.round(R.progress(run(), now()) * 1000) / 10}%` }} />
        </div>
      </Show>
      <Show when={run().kind === "pomodoro"}>
        <ol class="timer-dots" aria-label={`Session ${run().round} of ${run().config.rounds}`}>
          <For each={dots()}>{(filled) => <li classList={{ filled }} />}</For>
        </ol>
      </Show>
      <div class="timer-buttons">
        <Show
          when={running()}
          fallback={
            <button
              type="button"
              class="button primary"
              disabled={saving() || run().done || offline()}
              onClick={() => act((n) => S.resume(n))}
            >
              Resume
            </button>
          }
        >
          <button
            type="button"
            class="button primary"
            disabled={saving()}
            onClick={() => act((n) => S.pause(n))}
          >
            Pause
          </button>
        </Show>
        <Show when={run().kind === "pomodoro"}>
          <button
            type="button"
            class="button"
            disabled={saving() || offline()}
            onClick={() => act((n) => S.skipPhase(n))}
          >
            Skip
          </button>
        </Show>
        <Show when={run().kind === "countdown"}>
          <button
            type="button"
            class="button"
            disabled={saving() || offline()}
            onClick={() => act((n) => S.addSeconds(60, n))}
          >
            1 min
          </button>
        </Show>
        <button
          type="button"
          class="button"
          disabled={saving()}
          aria-disabled={saving() ? "true" : undefined}
          onClick={() => void finish()}
        >
          {saving() ? "Saving…" : finishLabel(run(), now())}
        </button>
      </div>
      <Show when={run().target && recorded() >= 1}>
        <p class="timer-so-far">{durationText(recorded())} of focus so far</p>
      </Show>
      <Show when={offline()}>
        <p class="timer-offline" role="status">
          {offlineText}
        </p>
      </Show>
      <Show when={error()}>
        <div class="timer-error" role="alert">
          <p>{error()}</p>
          <Show when={cardFailed()}>
            <button
              type="button"
              class="button"
              disabled={saving()}
              onClick={() => void finish(true)}
            >
              Save to the project instead
            </button>
          </Show>
        </div>
      </Show>
      <LinkPanel target={run().target} disabled={saving()} />
      <div class="timer-discard">
        <Show
          when={discarding()}
          fallback={
            <button
              type="button"
              class="button danger"
              disabled={saving()}
              onClick={() => setDiscarding(true)}
            >
              Discard
            </button>
          }
        >
          <p>Throw away this session without saving it?</p>
          <button
            type="button"
            class="button danger"
            onClick={() => {
              clearTimeout(retryTimer);
              setOffline(false);
              act(() => S.discard());
            }}
          >
            Yes, discard
          </button>
          <button type="button" class="button" onClick={() => setDiscarding(false)}>
            Keep
          </button>
        </Show>
      </div>
    </section>
  );
}

export function SavedNotice(props: { message: SavedMessage }) {
  return (
    <p class="timer-saved" role="status">
      {props.message.text} <A href={props.message.href}>View entry</A>
    </p>
  );
}
