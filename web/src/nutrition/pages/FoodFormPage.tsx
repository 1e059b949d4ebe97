import { A, createAsync, useNavigate, useParams, useSearchParams } from "@solidjs/router";
import { createSignal, For, Show } from "solid-js";
import { createStore } from "solid-js/store";
import { confirmAction } from "../../lib/core/shell/confirm";
import { ApiRequestError, displayMessage, orUndefinedIfNotFound } from "../../lib/core/api/errors";
import { per100gFromLabel, round } from "../amounts";
import { createFood, deleteFood, foodById, updateFood } from "../data";
import { MAIN_NUTRIENTS, type Nutrients } from "../nutrients";
import type { Food } from "../types";
import { FoodMissing } from "./FoodPage";
import "../nutrition.css";

/** /nutrition/foods/create and /nutrition/foods/:foodId/edit. */
export default function FoodFormPage() {
  const params = useParams();
  const food = createAsync(async () =>
    params.foodId
      ? ((await orUndefinedIfNotFound(foodById(params.foodId))) ?? ("missing" as const))
      : ("new" as const),
  );
  return (
    <Show when={food()} keyed>
      {(f) =>
        f === "missing" || (f !== "new" && !f.custom) ? (
          <FoodMissing />
        ) : (
          <FoodForm food={f === "new" ? undefined : f} />
        )
      }
    </Show>
  );
}

function FoodForm(props: { food?: Food }) {
  const f = props.food;
  const navigate = useNavigate();
  const [search] = useSearchParams();
  const [name, setName] = createSignal(
    f?.name ?? (typeof search.name === "string" ? search.name : ""),
  );
  const [brand, setBrand] = createSignal(f?.brand ?? "");
  const [forGrams, setForGrams] = createSignal("100");
  const [numbers, setNumbers] = createStore<Record<string, string>>(
    Object.fromEntries(
      MAIN_NUTRIENTS.map((n) => [
        n.field!,
        f?.per100g ? String(round(f.per100g[n.field!], 2)) : "",
      ]),
    ),
  );
  const [portions, setPortions] = createStore<{ id?: string; label: string; grams: string }[]>(
    f?.portions.map((p) => ({ id: p.id, label: p.label, grams: String(p.grams) })) ?? [],
  );
  const [errors, setErrors] = createSignal<Record<string, string>>({});
  const barcode = typeof search.barcode === "string" ? search.barcode : undefined;

  const save = async () => {
    const errs: Record<string, string> = {};
    if (!name().trim()) errs.name = "Give the food a name";
    const g = Number(forGrams());
    if (!(g > 0)) errs.forGrams = "More than 0";
    const filled = MAIN_NUTRIENTS.some((n) => numbers[n.field!]!.trim() !== "");
    if (filled && numbers.kcal!.trim() === "")
      errs.kcal = "Add the calories too, or clear the rest";
    portions.forEach((p, i) => {
      if (!p.label.trim() || !(Number(p.grams) > 0))
        errs[`portions/${i}`] = "Each portion needs a name and a weight";
    });
    setErrors(errs);
    if (Object.keys(errs).length) return;
    let per100g: Nutrients | null = null;
    if (filled) {
      const out = {} as Nutrients;
      for (const n of MAIN_NUTRIENTS)
        out[n.field!] = per100gFromLabel(Number(numbers[n.field!] || 0), g);
      if (f?.per100g?.other) out.other = f.per100g.other;
      per100g = out;
    }
    const body = {
      name: name().trim(),
      brand: brand().trim() || null,
      category: f?.category ?? null,
      densityGPerMl: f?.densityGPerMl ?? null,
      portions: portions.map((p) => ({
        ...(p.id ? { id: p.id } : {}),
        label: p.label.trim(),
        grams: Number(p.grams),
      })),
      per100g,
      ...(f ? { barcode: f.barcode } : barcode ? { barcode } : {}),
    };
    try {
      const saved = f ? await updateFood(f.id, body) : await createFood(body);
      navigate(`/nutrition/foods/${saved.id}`);
    } catch (e) {
      if (e instanceof ApiRequestError && e.errors.length) {
        setErrors(
          Object.fromEntries(e.errors.map((x) => [x.field.replace(/^per100g\//, ""), x.message])),
        );
      } else setErrors({ form: displayMessage(e) });
    }
  };
  const err = (k: string) => errors()[k];
  const remove = async () => {
    const ok = await confirmAction({
      title: `Delete ${f!.name}?`,
      body: "Past log entries keep their numbers, and recipes using it keep it.",
      confirm: "Delete",
      cancel: "Cancel",
    });
    if (!ok) return;
    await deleteFood(f!.id);
    navigate("/nutrition/foods");
  };
  return (
    <div class="page">
      <A class="back-link" href="/nutrition/foods">
        Foods
      </A>
      <h1>{f ? `Edit ${f.name}` : "New food"}</h1>
      <p class="lead">
        Copy the numbers from the label. Leave them empty to add them later: the food still works,
        counted as nothing until then.
      </p>
      <form
        class="nutrition-form"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <div class="field" classList={{ invalid: !!err("name") }}>
          <label for="food-name">Name</label>
          <input
            id="food-name"
            value={name()}
            aria-invalid={!!err("name")}
            aria-describedby={err("name") ? "food-name-error" : undefined}
            onInput={(e) => setName(e.currentTarget.value)}
          />
          <Show when={err("name")}>
            <p id="food-name-error" class="field-error">
              {err("name")}
            </p>
          </Show>
        </div>
        <div class="field">
          <label for="food-brand">Brand</label>
          <input id="food-brand" value={brand()} onInput={(e) => setBrand(e.currentTarget.value)} />
        </div>
        <div class="field" classList={{ invalid: !!err("forGrams") }}>
          <label for="food-for">These numbers are for (g)</label>
          <p id="food-for-desc" class="field-description">
            The serving weight on the label, or 100.
          </p>
          <input
            id="food-for"
            inputmode="decimal"
            value={forGrams()}
            aria-describedby="food-for-desc"
            onInput={(e) => setForGrams(e.currentTarget.value)}
          />
          <Show when={err("forGrams")}>
            <p class="field-error">{err("forGrams")}</p>
          </Show>
        </div>
        <p class="muted">Only calories are needed.</p>
        <div class="nutrition-pair">
          <For each={MAIN_NUTRIENTS}>
            {(n) => (
              <div class="field" classList={{ invalid: !!err(n.field!) }}>
                <label for={`food-${n.key}`}>
                  {n.name} ({n.unit})
                </label>
                <input
                  id={`food-${n.key}`}
                  inputmode="decimal"
                  value={numbers[n.field!]}
                  aria-invalid={!!err(n.field!)}
                  aria-describedby={err(n.field!) ? `food-${n.key}-error` : undefined}
                  onInput={(e) => setNumbers(n.field!, e.currentTarget.value)}
                />
                <Show when={err(n.field!)}>
                  <p id={`food-${n.key}-error`} class="field-error">
                    {err(n.field!)}
                  </p>
                </Show>
              </div>
            )}
          </For>
        </div>
        <h2>Portions</h2>
        <p class="muted">
          Amounts you'd say out loud, like “1 slice”, so you don't have to weigh it.
        </p>
        <For each={portions}>
          {(p, i) => (
            <div class="nutrition-pair">
              <div class="field" classList={{ invalid: !!err(`portions/${i()}`) }}>
                <label for={`portion-${i()}-label`}>Portion</label>
                <input
                  id={`portion-${i()}-label`}
                  value={p.label}
                  onInput={(e) => setPortions(i(), "label", e.currentTarget.value)}
                />
                <Show when={err(`portions/${i()}`)}>
                  <p class="field-error">{err(`portions/${i()}`)}</p>
                </Show>
              </div>
              <div class="field">
                <label for={`portion-${i()}-grams`}>Weight (g)</label>
                <input
                  id={`portion-${i()}-grams`}
                  inputmode="decimal"
                  value={p.grams}
                  onInput={(e) => setPortions(i(), "grams", e.currentTarget.value)}
                />
              </div>
            </div>
          )}
        </For>
        <div>
          <button
            type="button"
            class="button"
            onClick={() => setPortions(portions.length, { label: "", grams: "" })}
          >
            Add a portion
          </button>
        </div>
        <Show when={err("form")}>
          <p class="field-error" role="alert">
            {err("form")}
          </p>
        </Show>
        <div class="row">
          <button type="submit" class="button primary">
            Save
          </button>
          <Show when={f}>
            <button type="button" class="button danger" onClick={() => void remove()}>
              Delete
            </button>
          </Show>
        </div>
      </form>
    </div>
  );
}
