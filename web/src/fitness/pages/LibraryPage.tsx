import { A, createAsync, useSearchParams } from "@solidjs/router";
import { createSignal, For, Show } from "solid-js";
import { displayMessage } from "../../lib/core/api/errors";
import { debounce } from "../../lib/core/cache";
import { confirmAction } from "../../lib/core/shell/confirm";
import { SetGoalButton } from "../../goals/SetGoalButton";
import { ExercisePicture } from "../common";
import { deleteExercise, exerciseFilters, exercisesPage, fitnessGoals } from "../data";
import type { Exercise } from "../types";
import "../fitness.css";

/** /fitness/exercises: the library and the user's own exercises, searched and filtered. */
export default function LibraryPage() {
  const [params, setParams] = useSearchParams();
  const q = () => (typeof params.q === "string" ? params.q : "");
  const category = () => (typeof params.category === "string" ? params.category : "");
  const equipment = () => (typeof params.equipment === "string" ? params.equipment : "");
  const [text, setText] = createSignal(q());
  const applySearch = debounce((v: string) => setParams({ q: v || undefined }), 250);
  const filters = createAsync(() => exerciseFilters());
  const goals = createAsync(() => fitnessGoals("exercise"));
  const first = createAsync(() => exercisesPage(q(), category(), equipment()));
  const [extra, setExtra] = createSignal<{
    key: string;
    items: Exercise[];
    cursor: string | null;
  }>();
  const key = () => `${q()}\n${category()}\n${equipment()}`;
  const more0 = () => (extra()?.key === key() ? extra() : undefined);
  const items = () => [...(first()?.items ?? []), ...(more0()?.items ?? [])];
  const cursor = () => (more0() ? more0()!.cursor : (first()?.nextCursor ?? null));
  const [hidden, setHidden] = createSignal<string[]>([]);
  const [error, setError] = createSignal<string>();
  const more = async () => {
    const p = await exercisesPage(q(), category(), equipment(), cursor() ?? undefined);
    setExtra({ key: key(), items: [...(more0()?.items ?? []), ...p.items], cursor: p.nextCursor });
  };
  const remove = async (e: Exercise) => {
    const ok = await confirmAction({
      title: `Delete the exercise "${e.name}"?`,
      body: "Plans and workouts that use it keep it.",
      confirm: "Delete exercise",
      cancel: "Keep exercise",
    });
    if (!ok) return;
    setError(undefined);
    setHidden((h) => [...h, e.id]);
    try {
      await deleteExercise(e.id);
    } catch (err) {
      setHidden((h) => h.filter((id) => id !== e.id));
      setError(`Could not delete ${e.name}: ${displayMessage(err)}`);
    }
  };
  const visible = () => items().filter((e) => !hidden().includes(e.id));
  const goalFor = (e: Exercise) => goals()?.find((g) => g.exerciseId === e.id) ?? null;
  const filtered = () => !!(q() || category() || equipment());

  return (
    <div class="page fitness-page stack">
      <header class="fitness-header">
        <h1>Library</h1>
        <div class="row">
          <A class="button" href="/fitness">
            Back to fitness
          </A>
          <A class="button primary" href="/fitness/exercises/create">
            New exercise
          </A>
        </div>
      </header>
      <div class="row" role="search">
        <div class="field">
          <label for="library-search">Search</label>
          <input
            id="library-search"
            type="search"
            placeholder="Name or muscle"
            value={text()}
            onInput={(e) => {
              setText(e.currentTarget.value);
              applySearch(e.currentTarget.value.trim());
            }}
          />
        </div>
        <div class="field">
          <label for="library-part">Body part</label>
          <select
            id="library-part"
            value={category()}
            onChange={(e) => setParams({ category: e.currentTarget.value || undefined })}
          >
            <option value="">All</option>
            <For each={filters()?.categories}>{(c) => <option value={c}>{c}</option>}</For>
          </select>
        </div>
        <div class="field">
          <label for="library-equipment">Equipment</label>
          <select
            id="library-equipment"
            value={equipment()}
            onChange={(e) => setParams({ equipment: e.currentTarget.value || undefined })}
          >
            <option value="">All</option>
            <For each={filters()?.equipment}>{(c) => <option value={c}>{c}</option>}</For>
          </select>
        </div>
      </div>
      <Show when={error()}>
        <p class="form-error" role="alert">
          {error()}
        </p>
      </Show>
      <Show when={first() && visible().length === 0}>
        <div class="empty">
          <p>{q() ? `No exercises match “${q()}”.` : "No exercises match."}</p>
          <Show when={filtered()}>
            <button
              type="button"
              class="button"
              onClick={() => {
                setText("");
                setParams({ q: undefined, category: undefined, equipment: undefined });
              }}
            >
              Clear filters
            </button>
          </Show>
        </div>
      </Show>
      <ul class="fitness-list" aria-label="Exercises">
        <For each={visible()}>
          {(e) => (
            <li class="card fitness-row">
              <ExercisePicture exercise={e} />
              <span class="grow">
                {e.name}{" "}
                <span class="muted">
                  {e.measure === "duration" ? "time" : "reps"}
                  {e.accountId ? " / custom" : ""}
                </span>
              </span>
              <div class="actions">
                <SetGoalButton
                  label={`Set a goal for ${e.name}`}
                  viewLabel={`View the goal for ${e.name}`}
                  goal={goalFor(e)}
                  prefill={{ source: "exercise", exerciseId: e.id, measure: "count" }}
                />
                <Show when={e.accountId}>
                  <button
                    type="button"
                    class="button"
                    aria-label={`Delete ${e.name}`}
                    onClick={() => void remove(e)}
                  >
                    Delete
                  </button>
                </Show>
              </div>
            </li>
          )}
        </For>
      </ul>
      <Show when={cursor()}>
        <button type="button" class="button" onClick={() => void more()}>
          More exercises
        </button>
      </Show>
    </div>
  );
}
