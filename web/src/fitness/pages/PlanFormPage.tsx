import { A, createAsync, useNavigate, useParams } from "@solidjs/router";
import { createEffect, createSignal, For, Index, Show } from "solid-js";
import { ApiRequestError, displayMessage } from "../../lib/core/api/errors";
import { Field } from "../../ui/form";
import { ExerciseSearch } from "../ExerciseSearch";
import { createExercise, createPlan, planById, updatePlan } from "../data";
import {
  addSet,
  checkPlan,
  itemsOfPlan,
  newSet,
  planPayload,
  type FormItem,
  type FormSet,
} from "../planForm";
import type { Exercise, Measure } from "../types";
import "../fitness.css";

const numberOrNull = (v: string) => (v.trim() === "" ? null : Number(v));
function moved<T>(list: T[], from: number, to: number): T[] {
  const out = [...list];
  const [x] = out.splice(from, 1);
  out.splice(to, 0, x!);
  return out;
}

/** "Duration" as hours, minutes and seconds; all empty reads as no value. */
function DurationFields(props: {
  id: string;
  seconds: number | null;
  onChange: (seconds: number | null) => void;
}) {
  const part = (k: "h" | "m" | "s") => {
    const v = props.seconds;
    if (v === null) return "";
    return String(
      k === "h" ? Math.floor(v / 3600) : k === "m" ? Math.floor((v % 3600) / 60) : v % 60,
    );
  };
  const set = (k: "h" | "m" | "s", text: string) => {
    const parts = { h: part("h"), m: part("m"), s: part("s"), [k]: text };
    if (!parts.h.trim() && !parts.m.trim() && !parts.s.trim()) return props.onChange(null);
    props.onChange(
      (Number(parts.h) || 0) * 3600 + (Number(parts.m) || 0) * 60 + (Number(parts.s) || 0),
    );
  };
  return (
    <fieldset class="row">
      <legend>Duration</legend>
      <For
        each={
          [
            ["h", "Hours"],
            ["m", "Minutes"],
            ["s", "Seconds"],
          ] as const
        }
      >
        {([k, label]) => (
          <div class="field">
            <label for={`${props.id}-${k}`}>{label}</label>
            <input
              id={`${props.id}-${k}`}
              type="number"
              min={0}
              max={k === "h" ? undefined : 59}
              value={part(k)}
              onInput={(e) => set(k, e.currentTarget.value)}
            />
          </div>
        )}
      </For>
    </fieldset>
  );
}

/** /fitness/plans/create and /fitness/plans/:id/edit. */
export default function PlanFormPage() {
  const params = useParams();
  const navigate = useNavigate();
  const editing = () => !!params.id;
  const plan = createAsync(async () => (params.id ? planById(params.id) : undefined));
  const [name, setName] = createSignal("");
  const [notes, setNotes] = createSignal("");
  const [items, setItems] = createSignal<FormItem[]>([]);
  const [nameError, setNameError] = createSignal<string>();
  const [problems, setProblems] = createSignal<string[]>([]);
  const [saving, setSaving] = createSignal(false);
  const [customName, setCustomName] = createSignal("");
  const [customMeasure, setCustomMeasure] = createSignal<Measure>("reps");
  let loaded = false;
  createEffect(() => {
    const p = plan();
    if (!p || loaded) return;
    loaded = true;
    setName(p.name);
    setNotes(p.notes);
    setItems(itemsOfPlan(p));
  });
  const addExercise = (e: Exercise) => {
    setItems((l) => [...l, { exercise: e, sets: [newSet(e.measure)] }]);
    setProblems([]);
  };
  const updateItem = (i: number, f: (item: FormItem) => FormItem) =>
    setItems((l) => l.map((x, k) => (k === i ? f(x) : x)));
  const updateSet = (i: number, j: number, patch: Partial<FormSet>) =>
    updateItem(i, (item) => ({
      ...item,
      sets: item.sets.map((s, k) => (k === j ? { ...s, ...patch } : s)),
    }));
  const createCustom = async () => {
    const n = customName().trim();
    if (!n) return;
    try {
      addExercise(await createExercise({ name: n, measure: customMeasure() }));
      setCustomName("");
    } catch (e) {
      setProblems([`Could not create the exercise: ${displayMessage(e)}`]);
    }
  };
  const save = async (ev: Event) => {
    ev.preventDefault();
    const checked = checkPlan(name(), items());
    setNameError(checked.name);
    setProblems(checked.list);
    if (checked.name || checked.list.length) return;
    setSaving(true);
    try {
      const body = planPayload(name(), notes(), items());
      if (params.id) await updatePlan(params.id, body);
      else await createPlan(body);
      navigate("/fitness#plans");
    } catch (e) {
      if (e instanceof ApiRequestError && e.errors.length) {
        setNameError(e.errorOn("name")?.message);
        setProblems(
          e.errors.filter((f) => f.field !== "name").map((f) => `${f.field}: ${f.message}`),
        );
      } else setProblems([displayMessage(e)]);
    } finally {
      setSaving(false);
    }
  };

  return (
    <div class="page fitness-page stack">
      <h1>{editing() ? "Edit plan" : "New plan"}</h1>
      <p class="lead">
        A plan is an ordered list of exercises with the sets you intend to do; start a guided
        workout from it any time.
      </p>
      <form class="stack" onSubmit={save} noValidate>
        <Show when={problems().length}>
          <div role="alert">
            <ul class="error-summary" aria-label="Problems">
              <For each={problems()}>{(p) => <li>{p}</li>}</For>
            </ul>
          </div>
        </Show>
        <Field id="plan-name" label="Name" error={nameError()}>
          {(attrs) => (
            <input
              {...attrs}
              value={name()}
              maxLength={100}
              onInput={(e) => {
                setName(e.currentTarget.value);
                setNameError(undefined);
              }}
            />
          )}
        </Field>
        <Field id="plan-notes" label="Notes">
          {(attrs) => (
            <textarea
              {...attrs}
              rows={2}
              value={notes()}
              onInput={(e) => setNotes(e.currentTarget.value)}
            />
          )}
        </Field>
        <section aria-labelledby="plan-exercises">
          <h2 id="plan-exercises">Exercises</h2>
          <p class="muted">In the order you will do them. Each set targets reps or a duration.</p>
          <ol class="fitness-list">
            <Index each={items()}>
              {(item, i) => (
                <li
                  class="card plan-item"
                  aria-label={`${i + 1}. ${item().exercise?.name ?? "Exercise"}`}
                >
                  <div class="row">
                    <strong class="grow">
                      {i + 1}. {item().exercise?.name}
                    </strong>
                    <button
                      type="button"
                      class="button small"
                      disabled={i === 0}
                      aria-label="Move exercise up"
                      onClick={() => setItems((l) => moved(l, i, i - 1))}
                    >
                      ↑
                    </button>
                    <button
                      type="button"
                      class="button small"
                      disabled={i === items().length - 1}
                      aria-label="Move exercise down"
                      onClick={() => setItems((l) => moved(l, i, i + 1))}
                    >
                      ↓
                    </button>
                    <button
                      type="button"
                      class="button small"
                      aria-label="Remove exercise"
                      onClick={() => setItems((l) => l.filter((_, k) => k !== i))}
                    >
                      Remove
                    </button>
                  </div>
                  <Index each={item().sets}>
                    {(s, j) => {
                      const id = `plan-${i}-${j}`;
                      return (
                        <fieldset class="plan-set">
                          <legend>Set {j + 1}</legend>
                          <div class="field">
                            <label for={`${id}-mode`}>Target</label>
                            <select
                              id={`${id}-mode`}
                              value={s().mode}
                              onChange={(e) => {
                                const mode = e.currentTarget.value as Measure;
                                updateSet(i, j, { mode, value: mode === "duration" ? 600 : 10 });
                              }}
                            >
                              <option value="reps">Reps</option>
                              <option value="duration">Time</option>
                            </select>
                          </div>
                          <Show
                            when={s().mode === "duration"}
                            fallback={
                              <div class="field">
                                <label for={`${id}-value`}>Reps</label>
                                <input
                                  id={`${id}-value`}
                                  type="number"
                                  min={1}
                                  value={s().value ?? ""}
                                  onInput={(e) =>
                                    updateSet(i, j, { value: numberOrNull(e.currentTarget.value) })
                                  }
                                />
                              </div>
                            }
                          >
                            <DurationFields
                              id={`${id}-value`}
                              seconds={s().value}
                              onChange={(v) => updateSet(i, j, { value: v })}
                            />
                          </Show>
                          <div class="field">
                            <label for={`${id}-weight`}>Weight (kg)</label>
                            <input
                              id={`${id}-weight`}
                              type="number"
                              min={0}
                              step="any"
                              value={s().weight ?? ""}
                              onInput={(e) =>
                                updateSet(i, j, { weight: numberOrNull(e.currentTarget.value) })
                              }
                            />
                          </div>
                          <div class="field">
                            <label for={`${id}-rest`}>Rest (sec)</label>
                            <input
                              id={`${id}-rest`}
                              type="number"
                              min={0}
                              max={3600}
                              step={5}
                              value={s().rest ?? ""}
                              onInput={(e) =>
                                updateSet(i, j, { rest: numberOrNull(e.currentTarget.value) })
                              }
                            />
                          </div>
                          <button
                            type="button"
                            class="button small"
                            disabled={j === 0}
                            aria-label="Move set up"
                            onClick={() =>
                              updateItem(i, (x) => ({ ...x, sets: moved(x.sets, j, j - 1) }))
                            }
                          >
                            ↑
                          </button>
                          <button
                            type="button"
                            class="button small"
                            disabled={j === item().sets.length - 1}
                            aria-label="Move set down"
                            onClick={() =>
                              updateItem(i, (x) => ({ ...x, sets: moved(x.sets, j, j + 1) }))
                            }
                          >
                            ↓
                          </button>
                          <Show when={item().sets.length > 1}>
                            <button
                              type="button"
                              class="button small"
                              aria-label="Remove set"
                              onClick={() =>
                                updateItem(i, (x) => ({
                                  ...x,
                                  sets: x.sets.filter((_, k) => k !== j),
                                }))
                              }
                            >
                              Remove
                            </button>
                          </Show>
                        </fieldset>
                      );
                    }}
                  </Index>
                  <button type="button" class="button" onClick={() => updateItem(i, addSet)}>
                    Add set
                  </button>
                </li>
              )}
            </Index>
          </ol>
          <ExerciseSearch id="plan-add-exercise" label="Add exercise" onPick={addExercise} />
          <fieldset class="row">
            <legend>New custom exercise</legend>
            <div class="field">
              <label for="plan-custom-name">New exercise name</label>
              <input
                id="plan-custom-name"
                placeholder="e.g. Kettlebell swing"
                value={customName()}
                onInput={(e) => setCustomName(e.currentTarget.value)}
                onKeyDown={(e) => {
                  if (e.key === "Enter") {
                    e.preventDefault();
                    void createCustom();
                  }
                }}
              />
            </div>
            <div class="field">
              <label for="plan-custom-measure">Measured in</label>
              <select
                id="plan-custom-measure"
                value={customMeasure()}
                onChange={(e) => setCustomMeasure(e.currentTarget.value as Measure)}
              >
                <option value="reps">Reps</option>
                <option value="duration">Time</option>
              </select>
            </div>
            <button type="button" class="button" onClick={() => void createCustom()}>
              Create and add
            </button>
          </fieldset>
        </section>
        <div class="row">
          <button type="submit" class="button primary" disabled={saving()}>
            Save plan
          </button>
          <A class="button" href="/fitness#plans">
            Cancel
          </A>
        </div>
      </form>
    </div>
  );
}
