import { A, createAsync } from "@solidjs/router";
import { createSignal, For, onCleanup, Show } from "solid-js";
import { ownFoods, searchFoods } from "../data";
import type { Food } from "../types";
import { kcalText } from "../wording";
import "../nutrition.css";

function FoodRow(props: { food: Food; edit?: boolean }) {
  const f = props.food;
  return (
    <li class="nutrition-row">
      <span>
        <A href={`/nutrition/foods/${f.id}`}>{f.name}</A>{" "}
        <span class="muted">
          {[f.brand, f.custom ? "Your food" : f.category].filter(Boolean).join(" · ")}
        </span>
      </span>
      <span>
        {f.per100g ? `${kcalText(f.per100g.kcal)} / 100 g` : "Not tracked yet"}
        <Show when={props.edit}>
          {" "}
          <A href={`/nutrition/foods/${f.id}/edit`} aria-label={`Edit ${f.name}`}>
            Edit
          </A>
        </Show>
      </span>
    </li>
  );
}

/** /nutrition/foods: search every food; the caller's own, and those needing numbers. */
export default function FoodsPage() {
  const [text, setText] = createSignal("");
  const [q, setQ] = createSignal("");
  let timer: ReturnType<typeof setTimeout> | undefined;
  onCleanup(() => clearTimeout(timer));
  const found = createAsync(async () => (q() ? (await searchFoods(q(), 50)).items : undefined));
  const untracked = createAsync(() => ownFoods(true));
  const own = createAsync(() => ownFoods(false));
  return (
    <div class="page">
      <A class="back-link" href="/nutrition">
        Nutrition
      </A>
      <header class="nutrition-header">
        <h1>Foods</h1>
        <A class="button primary" href="/nutrition/foods/create">
          New food
        </A>
      </header>
      <div class="field">
        <label for="foods-search">Search every food</label>
        <input
          id="foods-search"
          type="search"
          value={text()}
          onInput={(e) => {
            const v = e.currentTarget.value;
            setText(v);
            clearTimeout(timer);
            timer = setTimeout(() => setQ(v.trim()), 200);
          }}
        />
      </div>
      <Show
        when={q()}
        fallback={
          <>
            <Show when={untracked()?.items.length}>
              <section class="nutrition-section" aria-labelledby="needs">
                <h2 id="needs">Needs nutrition</h2>
                <ul class="nutrition-list">
                  <For each={untracked()!.items}>{(f) => <FoodRow food={f} edit />}</For>
                </ul>
              </section>
            </Show>
            <section class="nutrition-section" aria-labelledby="yours">
              <h2 id="yours">Your foods</h2>
              <Show
                when={own()?.items.length}
                fallback={
                  <div class="empty">
                    <p>No foods of your own yet.</p>
                    <p class="muted">
                      Thousands are already here to search. Add one when yours is missing.
                    </p>
                  </div>
                }
              >
                <ul class="nutrition-list">
                  <For each={own()!.items}>{(f) => <FoodRow food={f} edit />}</For>
                </ul>
              </Show>
            </section>
          </>
        }
      >
        <Show when={found()}>
          {(items) => (
            <Show when={items().length} fallback={<p>No food called “{q()}”.</p>}>
              <ul class="nutrition-list">
                <For each={items()}>{(f) => <FoodRow food={f} edit={f.custom} />}</For>
              </ul>
            </Show>
          )}
        </Show>
      </Show>
    </div>
  );
}
