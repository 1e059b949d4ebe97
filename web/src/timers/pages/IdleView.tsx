import { A } from "@solidjs/router";
import { For, Show, createMemo, createSignal } from "solid-js";
import { useInfiniteList } from "../../lib/core/cache/infinite";
import { unlockAudio } from "../../lib/core/tones";
import { presetsPage } from "../data";
import { digitsDisplay, digitsSeconds, removeDigit, secondsDisplay, typeDigits } from "../digits";
import { act } from "../live";
import {
  durationText,
  kindLabels,
  presetDescription,
  presetRun,
  presetTarget,
  type Preset,
} from "../presets";
import type { StartSpec } from "../run";
import * as S from "../store";
import type { TimerPrefs } from "../prefs";

/** Starting: unlock audio first so the alarm may play later, then start the run. */
export function startTimer(spec: StartSpec, clearSaved: () => void) {
  unlockAudio();
  clearSaved();
  act((now) => S.start(spec, now));
}

function groups(presets: Preset[]): { kind: Preset["kind"]; items: Preset[] }[] {
  const out: { kind: Preset["kind"]; items: Preset[] }[] = [];
  for (const p of presets) {
    const last = out.at(-1);
    if (last && last.kind === p.kind) last.items.push(p);
    else out.push({ kind: p.kind, items: [p] });
  }
  return out;
}

export function IdleView(props: { prefs: TimerPrefs; clearSaved: () => void }) {
  const [digits, setDigits] = createSignal("");
  const typed = () => digitsSeconds(digits());
  const start = (spec: StartSpec) => startTimer(spec, props.clearSaved);
  const countdownSeconds = () => (typed() >= 1 ? typed() : props.prefs.countdownSeconds);
  const pomodoro = () => {
    const t = typed();
    if (t < 1) return props.prefs.pomodoro;
    const brk = Math.max(1, Math.round(t / 5));
    return { focus: t, short: brk, long: brk, rounds: props.prefs.pomodoro.rounds };
  };
  const pomodoroDetail = () => {
    const c = pomodoro();
    return `${durationText(c.focus)} focus, ${durationText(c.short)} break${c.rounds > 1 ? `, ×${c.rounds}` : ""}`;
  };
  const display = () => digitsDisplay(digits());

  const onKey = (e: KeyboardEvent) => {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    if (/^\d$/.test(e.key)) setDigits((d) => typeDigits(d, e.key));
    else if (e.key === "Backspace" || e.key === "Delete") setDigits(removeDigit);
    else if (e.key === "Escape") setDigits("");
    else if (e.key === "Enter") {
      if (typed() >= 1) start({ kind: "countdown", seconds: typed() });
    } else if (e.key.length === 1) {
      // Other printable keys are not typed.
    } else return;
    e.preventDefault();
  };

  const list = useInfiniteList(
    (_: null, cursor) => presetsPage(cursor),
    () => null,
  );
  const presets = createMemo(() => list.items());
  const [editing, setEditing] = createSignal(false);

  return (
    <>
      <div class="timer-digits-field">
        <label for="timer-digits">Countdown length</label>
        <div class="timer-digits">
          <input
            id="timer-digits"
            inputmode="numeric"
            autocomplete="off"
            value={digits() ? `${display().untyped}${display().typed}` : ""}
            aria-describedby="timer-digits-hint"
            onKeyDown={onKey}
            onPaste={(e) => {
              e.preventDefault();
              setDigits((d) => typeDigits(d, e.clipboardData?.getData("text") ?? ""));
            }}
            onInput={(e) =>
              (e.currentTarget.value = digits() ? `${display().untyped}${display().typed}` : "")
            }
          />
          <span class="timer-digits-shown" aria-hidden="true">
            <Show
              when={digits()}
              fallback={<span class="dim">{secondsDisplay(props.prefs.countdownSeconds)}</span>}
            >
              <span class="dim">{display().untyped}</span>
              <strong>{display().typed}</strong>
            </Show>
          </span>
        </div>
        <p id="timer-digits-hint" class="field-description">
          Type hours, minutes and seconds, then press Enter.
        </p>
      </div>
      <div class="timer-quick">
        <button type="button" class="quick-start" onClick={() => start({ kind: "stopwatch" })}>
          <span class="quick-title">Stopwatch</span>
          <span class="quick-detail">Counts up</span>
        </button>
        <button
          type="button"
          class="quick-start"
          onClick={() => start({ kind: "countdown", seconds: countdownSeconds() })}
        >
          <span class="quick-title">Countdown</span>
          <span class="quick-detail">{durationText(countdownSeconds())}</span>
        </button>
        <button
          type="button"
          class="quick-start"
          onClick={() => start({ kind: "pomodoro", config: pomodoro() })}
        >
          <span class="quick-title">Pomodoro</span>
          <span class="quick-detail">{pomodoroDetail()}</span>
        </button>
      </div>

      <section class="timer-presets" aria-labelledby="custom-timers">
        <div class="section-header">
          <h2 id="custom-timers">Custom timers</h2>
          <Show when={presets().length > 0}>
            <button type="button" class="button" onClick={() => setEditing(!editing())}>
              {editing() ? "Done" : "Edit"}
            </button>
          </Show>
        </div>
        <Show
          when={presets().length > 0 || list.pending() || list.error()}
          fallback={
            <div class="empty-state">
              <p>No timers yet.</p>
              <p>Save a timer to start it here in one tap.</p>
              <A class="button" href="/timers/create">
                New timer
              </A>
            </div>
          }
        >
          <p class="field-description">
            {editing()
              ? "Choose a timer to edit or delete it."
              : "These are most useful when you pre link them to metrics."}
          </p>
          <For each={groups(presets())}>
            {(g) => (
              <div class="preset-group">
                <h3>{kindLabels[g.kind]}</h3>
                <ul>
                  <For each={g.items}>
                    {(p) => (
                      <li>
                        <Show
                          when={editing()}
                          fallback={
                            <button
                              type="button"
                              class="preset"
                              onClick={() => start(presetRun(p, props.prefs.countdownSeconds))}
                            >
                              <span class="preset-name">
                                {p.name}
                                <Show when={presetTarget(p)}>
                                  <span class="link-mark" aria-label="Linked" title="Linked">
                                    {" "}
                                    🔗
                                  </span>
                                </Show>
                              </span>
                              <span class="preset-detail">{presetDescription(p)}</span>
                            </button>
                          }
                        >
                          <A class="preset" href={`/timers/${p.id}/edit`}>
                            <span class="preset-name">{p.name}</span>
                            <span class="preset-detail">{presetDescription(p)}</span>
                          </A>
                        </Show>
                      </li>
                    )}
                  </For>
                </ul>
              </div>
            )}
          </For>
          <Show when={list.hasMore()}>
            <button
              type="button"
              class="button"
              disabled={list.pending()}
              onClick={() => list.loadMore()}
            >
              More timers
            </button>
          </Show>
        </Show>
      </section>
    </>
  );
}
