import { A, createAsync, useNavigate, useSearchParams } from "@solidjs/router";
import { createEffect, createSignal, For, onCleanup, Show } from "solid-js";
import { ApiRequestError, displayMessage } from "../../lib/core/api/errors";
import { useToday } from "../../ui/records";
import { logEntry, mealsList, recentItems, searchFoods } from "../data";
import { dayLink, dayName, dayParam, withQuery } from "../links";
import type { Food, Meal } from "../types";
import { defaultMeal, kcalText } from "../wording";
import { entryAmount } from "./DayPage";
import "../nutrition.css";

export function nowTime(): string {
  const d = new Date();
  return `${String(d.getHours()).padStart(2, "0")}:${String(d.getMinutes()).padStart(2, "0")}`;
}

/** The meal given in the query when it is one of the account's, else the one the time picks. */
export function chosenMeal(meals: Meal[], wanted: unknown): string {
  const given = meals.find((m) => m.id === wanted);
  return (given ?? defaultMeal(meals, nowTime()))?.id ?? "";
}

export function MealSelect(props: {
  id: string;
  meals: Meal[];
  value: string;
  onChange: (id: string) => void;
  label?: string;
}) {
  return (
    <div class="field">
      <label for={props.id}>{props.label ?? "To"}</label>
      <select
        id={props.id}
        value={props.value}
        onChange={(e) => props.onChange(e.currentTarget.value)}
      >
        <For each={props.meals}>{(m) => <option value={m.id}>{m.name}</option>}</For>
      </select>
    </div>
  );
}

function foodLine(f: Food): string {
  const by = [f.brand, f.custom ? "Your food" : f.category].filter(Boolean).join(" · ");
  const kcal = f.per100g ? `${kcalText(f.per100g.kcal)} / 100 g` : "Not tracked yet";
  return by ? `${by} · ${kcal}` : kcal;
}

/** /nutrition/add (query `meal`, `date`, `q`). */
export default function AddPage() {
  const [search] = useSearchParams();
  const navigate = useNavigate();
  const today = useToday();
  const day = () => dayParam(search.date) ?? today();
  const meals = createAsync(() => mealsList());
  const recent = createAsync(() => recentItems());
  const [meal, setMeal] = createSignal("");
  createEffect(() => {
    const list = meals();
    if (list && !meal()) setMeal(chosenMeal(list, search.meal));
  });
  const [text, setText] = createSignal(typeof search.q === "string" ? search.q : "");
  const [q, setQ] = createSignal(text().trim());
  let timer: ReturnType<typeof setTimeout> | undefined;
  const typed = (v: string) => {
    setText(v);
    clearTimeout(timer);
    timer = setTimeout(() => setQ(v.trim()), 200);
  };
  onCleanup(() => clearTimeout(timer));
  const found = createAsync(async () => (q() ? (await searchFoods(q(), 20)).items : undefined));
  const [what, setWhat] = createSignal("");
  const [kcal, setKcal] = createSignal("");
  const [protein, setProtein] = createSignal("");
  const [quickError, setQuickError] = createSignal<string>();
  const [error, setError] = createSignal<string>();
  const back = () => navigate(dayLink(day(), today()));
  const quick = async () => {
    setQuickError(undefined);
    setError(undefined);
    const k = Number(kcal());
    if (kcal().trim() === "" || !Number.isFinite(k)) {
      setQuickError("Quick add needs the calories.");
      document.getElementById("quick-kcal")?.focus();
      return;
    }
    try {
      await logEntry({
        date: day(),
        mealId: meal(),
        kind: "quick",
        name: what().trim() || null,
        nutrition: { kcal: k, proteinG: protein().trim() ? Number(protein()) : 0 },
      });
      back();
    } catch (e) {
      const field = e instanceof ApiRequestError ? e.errors[0]?.message : undefined;
      setQuickError(field ?? displayMessage(e));
    }
  };
  const again = async (e: { last: import("../types").Entry }) => {
    setError(undefined);
    const l = e.last;
    try {
      await logEntry(
        l.kind === "food"
          ? {
              date: day(),
              mealId: meal(),
              kind: "food",
              foodId: l.foodId!,
              amount: l.amount!,
              unit: l.unit!,
              portionId: l.portionId,
            }
          : { date: day(), mealId: meal(), kind: "quick", name: l.name, nutrition: l.nutrition },
      );
      back();
    } catch (err) {
      setError(displayMessage(err));
    }
  };
  return (
    <div class="page">
      <A class="back-link" href={dayLink(day(), today())}>
        Nutrition
      </A>
      <h1>Add food</h1>
      <Show when={meals()}>
        {(list) => <MealSelect id="add-meal" meals={list()} value={meal()} onChange={setMeal} />}
      </Show>
      <div class="field">
        <label for="add-search">
          {day() === today()
            ? "Find a food or recipe"
            : `Find a food or recipe for ${dayName(day())}`}
        </label>
        <input
          id="add-search"
          type="search"
          value={text()}
          onInput={(e) => typed(e.currentTarget.value)}
        />
      </div>
      <A class="button" href="/nutrition/scan">
        Barcode
      </A>
      <Show when={error()}>
        <p class="field-error" role="alert">
          {error()}
        </p>
      </Show>
      <Show
        when={q()}
        fallback={
          <Show when={recent()?.length}>
            <section class="nutrition-section" aria-labelledby="again">
              <h2 id="again">Again</h2>
              <ul class="nutrition-list">
                <For each={recent()}>
                  {(r) => (
                    <li class="nutrition-row">
                      <span>
                        {r.name ?? "Quick add"}{" "}
                        <span class="muted">
                          {entryAmount(r.last)} · {kcalText(r.last.nutrition.kcal)}
                        </span>
                      </span>
                      <button
                        type="button"
                        class="button small"
                        onClick={() => void again(r)}
                        aria-label={`Log ${r.name ?? "quick add"} again`}
                      >
                        Log
                      </button>
                    </li>
                  )}
                </For>
              </ul>
            </section>
          </Show>
        }
      >
        <section class="nutrition-section" aria-labelledby="foods">
          <h2 id="foods">Foods</h2>
          <Show when={found()}>
            {(items) => (
              <Show
                when={items().length}
                fallback={
                  <p>
                    No food called “{q()}”.{" "}
                    <A href={withQuery("/nutrition/foods/create", { name: q() })}>Create it</A>
                  </p>
                }
              >
                <ul class="nutrition-list">
                  <For each={items()}>
                    {(f) => (
                      <li class="nutrition-row">
                        <A
                          href={withQuery(`/nutrition/foods/${f.id}`, {
                            meal: meal(),
                            date: day(),
                          })}
                        >
                          {f.name}
                        </A>
                        <span class="muted">{foodLine(f)}</span>
                      </li>
                    )}
                  </For>
                </ul>
              </Show>
            )}
          </Show>
        </section>
      </Show>
      <section class="nutrition-section" aria-labelledby="quick">
        <h2 id="quick">Quick add</h2>
        <form
          class="nutrition-form"
          noValidate
          onSubmit={(e) => {
            e.preventDefault();
            void quick();
          }}
        >
          <div class="field">
            <label for="quick-what">What</label>
            <input id="quick-what" value={what()} onInput={(e) => setWhat(e.currentTarget.value)} />
          </div>
          <div class="nutrition-pair">
            <div class="field" classList={{ invalid: !!quickError() }}>
              <label for="quick-kcal">Calories</label>
              <input
                id="quick-kcal"
                inputmode="decimal"
                value={kcal()}
                aria-invalid={!!quickError()}
                aria-describedby={quickError() ? "quick-kcal-error" : undefined}
                onInput={(e) => setKcal(e.currentTarget.value)}
              />
              <Show when={quickError()}>
                <p id="quick-kcal-error" class="field-error">
                  {quickError()}
                </p>
              </Show>
            </div>
            <div class="field">
              <label for="quick-protein">Protein (g)</label>
              <input
                id="quick-protein"
                inputmode="decimal"
                value={protein()}
                onInput={(e) => setProtein(e.currentTarget.value)}
              />
            </div>
          </div>
          <div>
            <button type="submit" class="button primary">
              Log it
            </button>
          </div>
        </form>
      </section>
    </div>
  );
}
