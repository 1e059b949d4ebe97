import { For, Show } from "solid-js";
import {
  settingAt,
  setSettingAt,
  useSettings,
  useUpdateSettings,
} from "../lib/core/prefs/preferences";

const retentions = Array.from({ length: 18 }, (_, i) => (80 + i) / 100);

/** The account's scheduler for flashcards: classic SM-2 (default) or FSRS with a target recall. */
export function FlashcardsSettings() {
  const settings = useSettings();
  const update = useUpdateSettings();
  const scheduler = () =>
    settingAt(settings(), "flashcards.scheduler") === "fsrs" ? "fsrs" : "sm2";
  const retention = () => {
    const r = settingAt(settings(), "flashcards.desiredRetention");
    return typeof r === "number" && r >= 0.8 && r <= 0.97 ? Math.round(r * 100) / 100 : 0.9;
  };
  const set = (path: string, value: unknown) =>
    update((s) => setSettingAt(s, path, value)).catch(() => {});
  return (
    <>
      <fieldset class="choice-group stack">
        <legend>Scheduler</legend>
        <label class="choice">
          <input
            type="radio"
            name="flashcards-scheduler"
            checked={scheduler() === "sm2"}
            onChange={() => set("flashcards.scheduler", "sm2")}
          />
          Classic (SM-2)
        </label>
        <label class="choice">
          <input
            type="radio"
            name="flashcards-scheduler"
            checked={scheduler() === "fsrs"}
            onChange={() => set("flashcards.scheduler", "fsrs")}
          />
          FSRS: fewer reviews for the same recall
        </label>
      </fieldset>
      <Show when={scheduler() === "fsrs"}>
        <div class="field">
          <label for="settings-target-recall">Target recall</label>
          <select
            id="settings-target-recall"
            value={String(retention())}
            onChange={(e) => set("flashcards.desiredRetention", Number(e.currentTarget.value))}
          >
            <For each={retentions}>
              {(r) => <option value={String(r)}>{Math.round(r * 100)}%</option>}
            </For>
          </select>
        </div>
      </Show>
    </>
  );
}
