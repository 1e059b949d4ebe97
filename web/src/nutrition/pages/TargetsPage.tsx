import { A, createAsync, useNavigate } from "@solidjs/router";
import { createSignal, For, Show } from "solid-js";
import { createStore } from "solid-js/store";
import { ApiRequestError, displayMessage } from "../../lib/core/api/errors";
import { saveTargets, targetsList } from "../data";
import { MAIN_NUTRIENTS, nutrientInfo } from "../nutrients";
import type { Target } from "../types";
import { estimate } from "../wording";
import "../nutrition.css";

const FIRST = ["kcal", "protein", "carbs", "fat"];
const number = (s: string) => (s.trim() === "" ? undefined : Number(s));

/** /nutrition/targets: the daily targets, each also a goal, and the estimate. */
export default function TargetsPage() {
  const saved = createAsync(() => targetsList());
  return <Show when={saved()}>{(t) => <TargetsForm saved={t()} />}</Show>;
}

function TargetsForm(props: { saved: Target[] }) {
  const navigate = useNavigate();
  const keys = [
    ...MAIN_NUTRIENTS.map((n) => n.key),
    ...props.saved
      .map((t) => t.nutrientKey)
      .filter((k) => !MAIN_NUTRIENTS.some((n) => n.key === k)),
  ];
  const [values, setValues] = createStore<Record<string, { min: string; max: string }>>(
    Object.fromEntries(
      keys.map((k) => {
        const t = props.saved.find((s) => s.nutrientKey === k);
        return [
          k,
          { min: t?.min != null ? String(t.min) : "", max: t?.max != null ? String(t.max) : "" },
        ];
      }),
    ),
  );
  const [errors, setErrors] = createSignal<Record<string, string>>({});
  const [formError, setFormError] = createSignal<string>();
  const more = keys.filter((k) => !FIRST.includes(k));
  const moreOpen = props.saved.some((t) => more.includes(t.nutrientKey));
  const lowCalories = () => {
    const c = number(values.kcal!.max) ?? number(values.kcal!.min);
    return c !== undefined && c < 1200;
  };

  const save = async () => {
    const out: Target[] = [];
    const errs: Record<string, string> = {};
    for (const k of keys) {
      const min = number(values[k]!.min);
      const max = number(values[k]!.max);
      if (min === undefined && max === undefined) continue;
      if ((min !== undefined && !(min >= 0)) || (max !== undefined && !(max >= 0))) {
        errs[k] = "Enter a number of 0 or more";
        continue;
      }
      if (min !== undefined && max !== undefined && max < min) {
        errs[k] = `${nutrientInfo(k).name}: “at most” is below “at least”`;
        continue;
      }
      out.push({ nutrientKey: k, min: min ?? null, max: max ?? null });
    }
    setErrors(errs);
    setFormError(undefined);
    if (Object.keys(errs).length) {
      document.getElementById(`target-${Object.keys(errs)[0]}-max`)?.focus();
      return;
    }
    try {
      await saveTargets(out);
      navigate("/nutrition");
    } catch (e) {
      if (e instanceof ApiRequestError && e.errors.length) {
        const mapped: Record<string, string> = {};
        for (const fe of e.errors) {
          const i = Number(/^targets\/(\d+)/.exec(fe.field)?.[1]);
          if (out[i]) mapped[out[i]!.nutrientKey] = fe.message;
        }
        setErrors(mapped);
      } else setFormError(displayMessage(e));
    }
  };

  const Row = (p: { k: string }) => {
    const info = nutrientInfo(p.k);
    const err = () => errors()[p.k];
    return (
      <fieldset class="nutrition-pair" aria-describedby={err() ? `target-${p.k}-error` : undefined}>
        <legend class="sr-only">{info.name}</legend>
        <div class="field" classList={{ invalid: !!err() }}>
          <label for={`target-${p.k}-min`}>
            {info.name}: at least ({info.unit})
          </label>
          <input
            id={`target-${p.k}-min`}
            inputmode="decimal"
            value={values[p.k]!.min}
            onInput={(e) => setValues(p.k, "min", e.currentTarget.value)}
          />
        </div>
        <div class="field" classList={{ invalid: !!err() }}>
          <label for={`target-${p.k}-max`}>at most ({info.unit})</label>
          <input
            id={`target-${p.k}-max`}
            inputmode="decimal"
            value={values[p.k]!.max}
            aria-invalid={!!err()}
            onInput={(e) => setValues(p.k, "max", e.currentTarget.value)}
          />
        </div>
        <Show when={err()}>
          <p id={`target-${p.k}-error`} class="field-error">
            {err()}
          </p>
        </Show>
      </fieldset>
    );
  };

  // The estimate: computed here, never sent or kept.
  const [weight, setWeight] = createSignal("");
  const [height, setHeight] = createSignal("");
  const [age, setAge] = createSignal("");
  const [sex, setSex] = createSignal<"female" | "male">("female");
  const [activity, setActivity] = createSignal(1.375);
  const [aim, setAim] = createSignal(1);
  const guess = () =>
    estimate({
      weightKg: number(weight()),
      heightCm: number(height()),
      age: number(age()),
      sex: sex(),
      activity: activity(),
      aim: aim(),
    });
  const useThese = () => {
    const g = guess();
    if (!g) return;
    setValues("kcal", { min: String(g.kcal - 100), max: String(g.kcal + 100) });
    setValues("protein", { min: String(g.proteinG), max: "" });
  };

  return (
    <div class="page">
      <A class="back-link" href="/nutrition">
        Nutrition
      </A>
      <h1>Daily targets</h1>
      <p class="lead">
        All optional. Each one is also a goal, so streaks show up under Goals. Exercise doesn't
        change them.
      </p>
      <form
        class="nutrition-form"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <h2>Targets</h2>
        <p class="muted">Leave both boxes empty for no target.</p>
        <For each={FIRST}>{(k) => <Row k={k} />}</For>
        <details open={moreOpen}>
          <summary>More</summary>
          <For each={more}>{(k) => <Row k={k} />}</For>
        </details>
        <Show when={lowCalories()}>
          <p role="status">
            Under 1,200 kcal a day is very low for most adults. It's worth checking with a doctor or
            dietitian first.
          </p>
        </Show>
        <Show when={formError()}>
          <p class="field-error" role="alert">
            {formError()}
          </p>
        </Show>
        <div>
          <button type="submit" class="button primary">
            Save targets
          </button>
        </div>
      </form>
      <section class="nutrition-section" aria-labelledby="estimate">
        <h2 id="estimate">Not sure?</h2>
        <p class="muted">A rough starting point. Your details are used here and not saved.</p>
        <h3>Estimate from weight, height and age</h3>
        <div class="nutrition-form">
          <div class="nutrition-pair">
            <div class="field">
              <label for="est-weight">Weight (kg)</label>
              <input
                id="est-weight"
                inputmode="decimal"
                value={weight()}
                onInput={(e) => setWeight(e.currentTarget.value)}
              />
            </div>
            <div class="field">
              <label for="est-height">Height (cm)</label>
              <input
                id="est-height"
                inputmode="decimal"
                value={height()}
                onInput={(e) => setHeight(e.currentTarget.value)}
              />
            </div>
          </div>
          <div class="field">
            <label for="est-age">Age</label>
            <p id="est-age-desc" class="field-description">
              18 or over
            </p>
            <input
              id="est-age"
              inputmode="numeric"
              aria-describedby="est-age-desc"
              value={age()}
              onInput={(e) => setAge(e.currentTarget.value)}
            />
          </div>
          <fieldset>
            <legend>Sex</legend>
            <label>
              <input
                type="radio"
                name="est-sex"
                checked={sex() === "female"}
                onChange={() => setSex("female")}
              />{" "}
              Female
            </label>{" "}
            <label>
              <input
                type="radio"
                name="est-sex"
                checked={sex() === "male"}
                onChange={() => setSex("male")}
              />{" "}
              Male
            </label>
          </fieldset>
          <div class="field">
            <label for="est-activity">Activity</label>
            <select
              id="est-activity"
              value={String(activity())}
              onChange={(e) => setActivity(Number(e.currentTarget.value))}
            >
              <option value="1.2">Mostly sitting</option>
              <option value="1.375">Light exercise, 1–3 days a week</option>
              <option value="1.55">Exercise 3–5 days a week</option>
              <option value="1.725">Hard exercise 6–7 days a week</option>
            </select>
          </div>
          <div class="field">
            <label for="est-aim">I want to</label>
            <select
              id="est-aim"
              value={String(aim())}
              onChange={(e) => setAim(Number(e.currentTarget.value))}
            >
              <option value="1">Stay about the same</option>
              <option value="0.85">Lose weight slowly</option>
              <option value="1.1">Gain weight slowly</option>
            </select>
          </div>
          <Show when={guess()}>
            {(g) => (
              <div role="status">
                <p>
                  About {g().kcal.toLocaleString("en-US")} kcal and {g().proteinG} g protein a day.
                  An estimate, not medical advice.
                </p>
                <button type="button" class="button" onClick={useThese}>
                  Use these
                </button>
              </div>
            )}
          </Show>
        </div>
      </section>
    </div>
  );
}
