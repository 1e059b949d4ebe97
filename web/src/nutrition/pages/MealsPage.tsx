import { A, createAsync } from "@solidjs/router";
import { createSignal, For, Show } from "solid-js";
import { displayMessage } from "../../lib/core/api/errors";
import { confirmAction } from "../../lib/core/shell/confirm";
import { createMeal, deleteMeal, mealsList, updateMeal } from "../data";
import "../nutrition.css";

/** /nutrition/meals: the meals a day is split into; changes save as you go. */
export default function MealsPage() {
  const meals = createAsync(() => mealsList());
  const [name, setName] = createSignal("");
  const [error, setError] = createSignal<string>();
  const run = async (work: () => Promise<unknown>) => {
    setError(undefined);
    try {
      await work();
    } catch (e) {
      setError(displayMessage(e));
    }
  };
  return (
    <div class="page">
      <A class="back-link" href="/nutrition">
        Nutrition
      </A>
      <h1>Meals</h1>
      <p class="lead">
        What your day is split into. The time picks the meal when you add food. Changes save as you
        go.
      </p>
      <Show when={error()}>
        <p class="field-error" role="alert">
          {error()}
        </p>
      </Show>
      <ul class="nutrition-list">
        <For each={meals()}>
          {(m, i) => (
            <li class="nutrition-row">
              <div class="nutrition-pair">
                <div class="field">
                  <label for={`meal-${m.id}-name`}>Name</label>
                  <input
                    id={`meal-${m.id}-name`}
                    value={m.name}
                    onChange={(e) => {
                      const v = e.currentTarget.value.trim();
                      if (v && v !== m.name) void run(() => updateMeal(m.id, { name: v }));
                    }}
                  />
                </div>
                <div class="field">
                  <label for={`meal-${m.id}-time`}>Usually at</label>
                  <input
                    id={`meal-${m.id}-time`}
                    type="time"
                    value={m.defaultTime ?? ""}
                    onChange={(e) => {
                      const v = e.currentTarget.value || null;
                      if (v !== m.defaultTime) void run(() => updateMeal(m.id, { defaultTime: v }));
                    }}
                  />
                </div>
              </div>
              <span class="row">
                <Show when={i() > 0}>
                  <button
                    type="button"
                    class="button small"
                    aria-label={`Move ${m.name} up`}
                    onClick={() => void run(() => updateMeal(m.id, { position: i() - 1 }))}
                  >
                    ↑
                  </button>
                </Show>
                <button
                  type="button"
                  class="button small danger"
                  aria-label={`Delete ${m.name}`}
                  onClick={async () => {
                    const ok = await confirmAction({
                      title: `Delete ${m.name}?`,
                      body: "What you logged in it stays on its days.",
                      confirm: "Delete",
                      cancel: "Cancel",
                    });
                    if (ok) await run(() => deleteMeal(m.id));
                  }}
                >
                  Delete
                </button>
              </span>
            </li>
          )}
        </For>
      </ul>
      <form
        class="row"
        onSubmit={(e) => {
          e.preventDefault();
          const v = name().trim();
          if (v) void run(async () => (await createMeal(v), setName("")));
        }}
      >
        <label for="meal-new">New meal</label>
        <input
          id="meal-new"
          placeholder="Pre-workout"
          value={name()}
          onInput={(e) => setName(e.currentTarget.value)}
        />
        <button type="submit" class="button">
          Add
        </button>
      </form>
    </div>
  );
}
