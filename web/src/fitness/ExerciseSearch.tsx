import { createResource, createSignal, For, Show } from "solid-js";
import { debounce } from "../lib/core/cache";
import { ExercisePicture } from "./common";
import { exercisesPage } from "./data";
import type { Exercise } from "./types";

const hint = (e: Exercise) =>
  [e.target, e.equipment, e.measure === "duration" ? "timed" : null].filter(Boolean).join(" · ");

/** The exercise search field: 20 matches of what is typed, each with its hint; picks one. */
export function ExerciseSearch(props: {
  id: string;
  label: string;
  onPick: (e: Exercise) => void;
}) {
  const [q, setQ] = createSignal("");
  const [text, setText] = createSignal("");
  const apply = debounce((v: string) => setQ(v), 250);
  const [results] = createResource(
    () => q().trim(),
    (query) => (query ? exercisesPage(query, "", "", undefined, 20) : Promise.resolve(undefined)),
  );
  return (
    <div class="field exercise-search">
      <label for={props.id}>{props.label}</label>
      <input
        id={props.id}
        type="search"
        placeholder="Search exercises…"
        autocomplete="off"
        value={text()}
        onInput={(e) => {
          setText(e.currentTarget.value);
          apply(e.currentTarget.value);
        }}
      />
      <Show when={q().trim() ? results() : undefined}>
        {(page) => (
          <ul class="exercise-options" aria-label={`Matches for ${q()}`}>
            <For each={page().items} fallback={<li class="muted">No exercises match.</li>}>
              {(e) => (
                <li>
                  <button
                    type="button"
                    class="button"
                    onClick={() => {
                      props.onPick(e);
                      setText("");
                      setQ("");
                    }}
                  >
                    <ExercisePicture exercise={e} /> {e.name} <span class="muted">{hint(e)}</span>
                  </button>
                </li>
              )}
            </For>
          </ul>
        )}
      </Show>
    </div>
  );
}
