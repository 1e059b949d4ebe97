import { A, createAsync, useNavigate } from "@solidjs/router";
import { createSignal, For, Show } from "solid-js";
import { ApiRequestError, displayMessage } from "../../lib/core/api/errors";
import { Field } from "../../ui/form";
import { addOption, createExercise, exerciseFilters } from "../data";
import type { Measure } from "../types";
import "../fitness.css";

type OptionKind = "body_part" | "equipment" | "muscle";
const optionNoun: Record<OptionKind, string> = {
  body_part: "body part",
  equipment: "equipment",
  muscle: "muscle",
};

/** A choice from the filters with "None" and a "New …" entry that adds an option. */
function OptionChoice(props: {
  id: string;
  label: string;
  kind: OptionKind;
  options: string[];
  value: string;
  onChange: (v: string) => void;
  error?: string;
}) {
  const [adding, setAdding] = createSignal(false);
  const [name, setName] = createSignal("");
  const [problem, setProblem] = createSignal<string>();
  const add = async () => {
    const n = name().trim();
    if (!n) return;
    try {
      const o = await addOption(props.kind, n);
      props.onChange(o.name);
      setAdding(false);
      setName("");
    } catch (e) {
      setProblem(displayMessage(e));
    }
  };
  return (
    <Field
      id={props.id}
      label={props.label}
      description="Optional. Pick from what the library already has."
      error={props.error ?? problem()}
    >
      {(attrs) => (
        <div class="row">
          <select
            {...attrs}
            value={props.value}
            onChange={(e) => {
              if (e.currentTarget.value === "__new") {
                setAdding(true);
                e.currentTarget.value = props.value;
              } else props.onChange(e.currentTarget.value);
            }}
          >
            <option value="">None</option>
            <For each={props.options}>{(o) => <option value={o}>{o}</option>}</For>
            <Show when={props.value && !props.options.includes(props.value)}>
              <option value={props.value}>{props.value}</option>
            </Show>
            <option value="__new">New {optionNoun[props.kind]}</option>
          </select>
          <Show when={adding()}>
            <input
              aria-label={`New ${optionNoun[props.kind]}`}
              value={name()}
              maxLength={50}
              onInput={(e) => setName(e.currentTarget.value)}
              onKeyDown={(e) => {
                if (e.key === "Enter") {
                  e.preventDefault();
                  void add();
                } else if (e.key === "Escape") {
                  e.preventDefault();
                  setAdding(false);
                }
              }}
              ref={(el) => queueMicrotask(() => el.focus())}
            />
            <button type="button" class="button" onClick={() => void add()}>
              Add
            </button>
          </Show>
        </div>
      )}
    </Field>
  );
}

/** /fitness/exercises/create: a custom exercise. */
export default function ExerciseFormPage() {
  const navigate = useNavigate();
  const filters = createAsync(() => exerciseFilters());
  const [name, setName] = createSignal("");
  const [measure, setMeasure] = createSignal<Measure>("reps");
  const [category, setCategory] = createSignal("");
  const [equipment, setEquipment] = createSignal("");
  const [target, setTarget] = createSignal("");
  const [also, setAlso] = createSignal<string[]>([]);
  const [instructions, setInstructions] = createSignal("");
  const [errors, setErrors] = createSignal<Record<string, string>>({});
  const [error, setError] = createSignal<string>();
  const [saving, setSaving] = createSignal(false);
  const save = async (e: Event) => {
    e.preventDefault();
    if (!name().trim()) {
      setErrors({ name: "Give the exercise a name." });
      return;
    }
    setSaving(true);
    setErrors({});
    setError(undefined);
    const steps = instructions()
      .split("\n")
      .map((s) => s.trim())
      .filter(Boolean);
    try {
      await createExercise({
        name: name().trim(),
        measure: measure(),
        ...(category() ? { category: category() } : {}),
        ...(equipment() ? { equipment: equipment() } : {}),
        ...(target() ? { target: target() } : {}),
        ...(also().length ? { secondaryMuscles: also() } : {}),
        ...(steps.length ? { instructions: steps } : {}),
      });
      navigate("/fitness/exercises");
    } catch (err) {
      if (err instanceof ApiRequestError && err.errors.length) {
        setErrors(Object.fromEntries(err.errors.map((f) => [f.field, f.message])));
      } else setError(displayMessage(err));
    } finally {
      setSaving(false);
    }
  };
  return (
    <div class="page fitness-page stack">
      <h1>New exercise</h1>
      <p class="lead">Add a movement that is not in the library.</p>
      <form class="stack" onSubmit={save} noValidate>
        <Show when={error()}>
          <p class="form-error" role="alert">
            {error()}
          </p>
        </Show>
        <Field id="exercise-name" label="Name" error={errors().name}>
          {(attrs) => (
            <input
              {...attrs}
              value={name()}
              maxLength={100}
              placeholder="e.g. Kettlebell swing"
              onInput={(e) => setName(e.currentTarget.value)}
            />
          )}
        </Field>
        <Field id="exercise-measure" label="Measured in" error={errors().measure}>
          {(attrs) => (
            <select
              {...attrs}
              value={measure()}
              onChange={(e) => setMeasure(e.currentTarget.value as Measure)}
            >
              <option value="reps">Reps</option>
              <option value="duration">Time</option>
            </select>
          )}
        </Field>
        <OptionChoice
          id="exercise-part"
          label="Body part"
          kind="body_part"
          options={filters()?.categories ?? []}
          value={category()}
          onChange={setCategory}
          error={errors().category}
        />
        <OptionChoice
          id="exercise-equipment"
          label="Equipment"
          kind="equipment"
          options={filters()?.equipment ?? []}
          value={equipment()}
          onChange={setEquipment}
          error={errors().equipment}
        />
        <OptionChoice
          id="exercise-target"
          label="Target muscle"
          kind="muscle"
          options={filters()?.muscles ?? []}
          value={target()}
          onChange={setTarget}
          error={errors().target}
        />
        <Field
          id="exercise-also"
          label="Also works"
          description="Other muscles involved."
          error={errors().secondaryMuscles}
        >
          {(attrs) => (
            <select
              {...attrs}
              multiple
              size={5}
              onChange={(e) => setAlso([...e.currentTarget.selectedOptions].map((o) => o.value))}
            >
              <For each={filters()?.muscles}>
                {(m) => (
                  <option value={m} selected={also().includes(m)}>
                    {m}
                  </option>
                )}
              </For>
            </select>
          )}
        </Field>
        <Field
          id="exercise-instructions"
          label="Instructions"
          description="One step per line."
          error={errors().instructions}
        >
          {(attrs) => (
            <textarea
              {...attrs}
              rows={5}
              value={instructions()}
              onInput={(e) => setInstructions(e.currentTarget.value)}
            />
          )}
        </Field>
        <div class="row">
          <button type="submit" class="button primary" disabled={saving()}>
            Save
          </button>
          <A class="button" href="/fitness/exercises">
            Cancel
          </A>
        </div>
      </form>
    </div>
  );
}
