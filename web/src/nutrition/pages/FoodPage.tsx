import { A, createAsync, useNavigate, useParams, useSearchParams } from "@solidjs/router";
import { createEffect, createSignal, For, Show } from "solid-js";
import { displayMessage, orUndefinedIfNotFound } from "../../lib/core/api/errors";
import { NotFound, useToday } from "../../ui/records";
import { gramsOf, round, unitChoices, unitOfChoice } from "../amounts";
import { foodById, logEntry, mealsList, recentItems } from "../data";
import { Facts } from "../Facts";
import { dayLink, dayParam } from "../links";
import { scaled } from "../nutrients";
import type { Food } from "../types";
import { chosenMeal, MealSelect } from "./AddPage";
import "../nutrition.css";

export function FoodMissing() {
  return (
    <NotFound
      title="Food not found"
      text="This food no longer exists."
      back="/nutrition/foods"
      backLabel="Back to Foods"
    />
  );
}

/** /nutrition/foods/:foodId (query `meal`, `date`): the food and "Log it". */
export default function FoodPage() {
  const params = useParams();
  const food = createAsync(
    async () => (await orUndefinedIfNotFound(foodById(params.foodId!))) ?? ("missing" as const),
  );
  return (
    <Show when={food()} keyed>
      {(f) => (f === "missing" ? <FoodMissing /> : <FoodLog food={f} />)}
    </Show>
  );
}

function FoodLog(props: { food: Food }) {
  const f = props.food;
  const [search] = useSearchParams();
  const navigate = useNavigate();
  const today = useToday();
  const meals = createAsync(() => mealsList());
  const recent = createAsync(() => recentItems());
  const [amount, setAmount] = createSignal("1");
  const [unit, setUnit] = createSignal(f.portions[0] ? `portion:${f.portions[0].id}` : "g");
  const [meal, setMeal] = createSignal("");
  const [day, setDay] = createSignal(dayParam(search.date) ?? today());
  const [error, setError] = createSignal<string>();
  let unitTouched = false;
  if (!f.portions[0]) setAmount("100");
  createEffect(() => {
    const list = meals();
    if (list && !meal()) setMeal(chosenMeal(list, search.meal));
  });
  // The unit of the last time this food was logged.
  createEffect(() => {
    const last = recent()?.find((r) => r.foodId === f.id)?.last;
    if (!last || unitTouched || !last.unit) return;
    const value = last.unit === "portion" ? `portion:${last.portionId}` : last.unit;
    if (unitChoices(f.portions).some((c) => c.value === value)) setUnit(value);
  });
  const grams = () => gramsOf(Number(amount()), unit(), f.portions, f.densityGPerMl);
  const log = async () => {
    setError(undefined);
    const n = Number(amount());
    if (!(n > 0)) {
      setError("How much? Enter an amount above 0.");
      document.getElementById("food-amount")?.focus();
      return;
    }
    try {
      await logEntry({
        date: day(),
        mealId: meal(),
        kind: "food",
        foodId: f.id,
        amount: n,
        ...unitOfChoice(unit()),
      });
      navigate(dayLink(day(), today()));
    } catch (e) {
      setError(displayMessage(e));
    }
  };
  return (
    <div class="page">
      <A class="back-link" href="/nutrition/add">
        Add food
      </A>
      <header class="nutrition-header">
        <h1>{f.name}</h1>
        <Show when={f.custom}>
          <A class="button" href={`/nutrition/foods/${f.id}/edit`}>
            Edit
          </A>
        </Show>
      </header>
      <p class="muted">{[f.brand, f.category].filter(Boolean).join(" · ")}</p>
      <Show
        when={f.per100g}
        fallback={
          <p>
            No nutrition yet. You can log it anyway; it counts as nothing until you add its numbers.
          </p>
        }
      >
        {(per) => (
          <Facts
            nutrients={scaled(per(), grams() ?? 100)}
            label={grams() !== undefined ? `In ${round(grams()!, 2)} g` : "In 100 g"}
          />
        )}
      </Show>
      <Show when={f.attribution}>
        <p class="muted">{f.attribution}</p>
      </Show>
      <form
        class="nutrition-form"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void log();
        }}
      >
        <h2>How much</h2>
        <div class="nutrition-pair">
          <div class="field" classList={{ invalid: !!error() }}>
            <label for="food-amount">Amount</label>
            <input
              id="food-amount"
              inputmode="decimal"
              value={amount()}
              aria-invalid={!!error()}
              aria-describedby={error() ? "food-error" : undefined}
              onInput={(e) => setAmount(e.currentTarget.value)}
            />
          </div>
          <div class="field">
            <label for="food-unit">Unit</label>
            <select
              id="food-unit"
              value={unit()}
              onChange={(e) => {
                unitTouched = true;
                setUnit(e.currentTarget.value);
              }}
            >
              <For each={unitChoices(f.portions)}>
                {(c) => <option value={c.value}>{c.label}</option>}
              </For>
            </select>
          </div>
        </div>
        <Show when={meals()}>
          {(list) => (
            <MealSelect
              id="food-meal"
              label="Meal"
              meals={list()}
              value={meal()}
              onChange={setMeal}
            />
          )}
        </Show>
        <div class="field">
          <label for="food-day">Day</label>
          <input
            id="food-day"
            type="date"
            value={day()}
            onInput={(e) => setDay(e.currentTarget.value || today())}
          />
        </div>
        <Show when={error()}>
          <p id="food-error" class="field-error" role="alert">
            {error()}
          </p>
        </Show>
        <div>
          <button type="submit" class="button primary">
            Log it
          </button>
        </div>
      </form>
    </div>
  );
}
