import { A, createAsync, useNavigate, useParams } from "@solidjs/router";
import { createSignal, For, Show } from "solid-js";
import { ApiRequestError, displayMessage, orUndefinedIfNotFound } from "../../lib/core/api/errors";
import { showUndo } from "../../lib/core/shell/toasts";
import { NotFound, useToday } from "../../ui/records";
import { UNITS } from "../amounts";
import { changeEntry, entryById, mealsList, removeEntry, restoreEntry } from "../data";
import { Facts } from "../Facts";
import { dayLink } from "../links";
import type { Entry } from "../types";
import { MealSelect } from "./AddPage";
import "../nutrition.css";

/** /nutrition/entry/:entryId: change or remove what was logged. */
export default function EntryPage() {
  const params = useParams();
  const entry = createAsync(
    async () => (await orUndefinedIfNotFound(entryById(params.entryId!))) ?? ("missing" as const),
  );
  return (
    <Show when={entry()} keyed>
      {(e) =>
        e === "missing" ? (
          <NotFound
            title="Entry not found"
            text="This entry no longer exists."
            back="/nutrition"
            backLabel="Back to Nutrition"
          />
        ) : (
          <EntryForm entry={e} />
        )
      }
    </Show>
  );
}

function EntryForm(props: { entry: Entry }) {
  const e = props.entry;
  const navigate = useNavigate();
  const today = useToday();
  const meals = createAsync(() => mealsList());
  const [meal, setMeal] = createSignal(e.mealId);
  const [day, setDay] = createSignal(e.date);
  const [amount, setAmount] = createSignal(String(e.amount ?? ""));
  const [unit, setUnit] = createSignal(e.unit ?? "g");
  const [kcal, setKcal] = createSignal(String(e.nutrition.kcal));
  const [what, setWhat] = createSignal(e.name ?? "");
  const [error, setError] = createSignal<string>();
  const units = () =>
    e.unit === "portion" ? [{ value: "portion", label: "portion" }, ...UNITS] : UNITS;
  const save = async () => {
    setError(undefined);
    const body: Record<string, unknown> = {};
    if (meal() !== e.mealId) body.mealId = meal();
    if (day() !== e.date) body.date = day();
    if (e.kind === "quick") {
      if (what() !== (e.name ?? "")) body.name = what();
      if (Number(kcal()) !== e.nutrition.kcal)
        body.nutrition = { ...e.nutrition, kcal: Number(kcal()) };
    } else if (e.kind === "food" && (amount() !== String(e.amount) || unit() !== e.unit)) {
      if (!(Number(amount()) > 0)) {
        setError("More than 0");
        return;
      }
      body.amount = Number(amount());
      body.unit = unit();
      body.portionId = unit() === "portion" ? e.portionId : null;
    }
    try {
      if (Object.keys(body).length) await changeEntry(e.id, body);
      navigate(dayLink(day(), today()));
    } catch (err) {
      setError(
        err instanceof ApiRequestError && err.errors[0]
          ? err.errors[0].message
          : displayMessage(err),
      );
    }
  };
  const remove = async () => {
    try {
      await removeEntry(e.id);
      navigate(dayLink(e.date, today()));
      showUndo(`Removed ${e.name ?? "Quick add"}.`, () => void restoreEntry(e.id));
    } catch (err) {
      setError(displayMessage(err));
    }
  };
  return (
    <div class="page">
      <A class="back-link" href={dayLink(e.date, today())}>
        Nutrition
      </A>
      <h1>{e.name ?? "Quick add"}</h1>
      <form
        class="nutrition-form"
        noValidate
        onSubmit={(ev) => {
          ev.preventDefault();
          void save();
        }}
      >
        <h2>Eaten</h2>
        <Show when={e.kind === "quick"}>
          <div class="field">
            <label for="entry-what">What</label>
            <input
              id="entry-what"
              value={what()}
              onInput={(ev) => setWhat(ev.currentTarget.value)}
            />
          </div>
          <div class="field">
            <label for="entry-kcal">Calories</label>
            <input
              id="entry-kcal"
              inputmode="decimal"
              value={kcal()}
              onInput={(ev) => setKcal(ev.currentTarget.value)}
            />
          </div>
        </Show>
        <Show when={e.kind === "food"}>
          <div class="nutrition-pair">
            <div class="field">
              <label for="entry-amount">Amount</label>
              <input
                id="entry-amount"
                inputmode="decimal"
                value={amount()}
                onInput={(ev) => setAmount(ev.currentTarget.value)}
              />
            </div>
            <div class="field">
              <label for="entry-unit">Unit</label>
              <select
                id="entry-unit"
                value={unit()}
                onChange={(ev) => setUnit(ev.currentTarget.value)}
              >
                <For each={units()}>{(u) => <option value={u.value}>{u.label}</option>}</For>
              </select>
            </div>
          </div>
        </Show>
        <Show when={meals()}>
          {(list) => (
            <MealSelect
              id="entry-meal"
              label="Meal"
              meals={list()}
              value={meal()}
              onChange={setMeal}
            />
          )}
        </Show>
        <div class="field">
          <label for="entry-day">Day</label>
          <input
            id="entry-day"
            type="date"
            value={day()}
            onInput={(ev) => setDay(ev.currentTarget.value || e.date)}
          />
        </div>
        <Show when={error()}>
          <p class="field-error" role="alert">
            {error()}
          </p>
        </Show>
        <div class="row">
          <button type="submit" class="button primary">
            Save
          </button>
          <button type="button" class="button danger" onClick={() => void remove()}>
            Remove
          </button>
        </div>
      </form>
      <section class="nutrition-section" aria-labelledby="counted">
        <h2 id="counted">Counted</h2>
        <p class="muted">As it was when you logged it.</p>
        <Facts nutrients={e.nutrition} />
      </section>
    </div>
  );
}
