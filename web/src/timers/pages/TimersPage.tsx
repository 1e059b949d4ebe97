import { A } from "@solidjs/router";
import { Show, createSignal } from "solid-js";
import { useSettings } from "../../lib/core/prefs/preferences";
import { timerState } from "../live";
import { timerPrefs } from "../prefs";
import { IdleView } from "./IdleView";
import { RunView, SavedNotice, type SavedMessage } from "./RunView";
import { deletedMessage } from "./deleted";
import "../timers.css";

/** /timers: the running timer, or the idle screen with quick starts and presets. */
export default function TimersPage() {
  const settings = useSettings();
  const prefs = () => timerPrefs(settings());
  const [saved, setSaved] = createSignal<SavedMessage>();
  const deleted = deletedMessage.take();
  return (
    <div class="page timers-page">
      <div class="page-header">
        <h1>Timers</h1>
        <Show when={!timerState().run}>
          <A class="button" href="/timers/create">
            New timer
          </A>
        </Show>
      </div>
      <Show when={deleted}>
        <p class="timer-saved" role="status">
          {deleted}
        </p>
      </Show>
      <Show when={saved() && !timerState().run}>
        <SavedNotice message={saved()!} />
      </Show>
      <Show
        when={timerState().run}
        keyed={false}
        fallback={<IdleView prefs={prefs()} clearSaved={() => setSaved(undefined)} />}
      >
        {(run) => <RunView run={run()} onSaved={setSaved} />}
      </Show>
    </div>
  );
}
