import { createAsync } from "@solidjs/router";
import { For, Show } from "solid-js";
import { Field } from "../ui/form";
import { plansPage } from "./data";
import { ExerciseSearch } from "./ExerciseSearch";

/** The goal form's subject of a fitness source: a plan (or all workouts), or an exercise. */
export function FitnessSubject(props: {
  source: "workout" | "exercise";
  id: string;
  value: string;
  name: string | undefined;
  error?: string;
  onChange: (id: string, name: string | undefined) => void;
}) {
  const plans = createAsync(() => plansPage(""));
  return (
    <Show
      when={props.source === "exercise"}
      fallback={
        <Field id={props.id} label="Plan">
          {(a) => (
            <select
              {...a}
              value={props.value}
              onChange={(e) => {
                const id = e.currentTarget.value;
                props.onChange(id, plans()?.items.find((p) => p.id === id)?.name);
              }}
            >
              <option value="">All workouts</option>
              <For each={plans()?.items ?? []}>{(p) => <option value={p.id}>{p.name}</option>}</For>
            </select>
          )}
        </Field>
      }
    >
      <div class="stack">
        <p>
          Exercise: <strong>{props.name ?? "none chosen"}</strong>
        </p>
        <ExerciseSearch
          id={props.id}
          label="Exercise"
          onPick={(e) => props.onChange(e.id, e.name)}
        />
        <Show when={props.error}>
          <p class="field-error">{props.error}</p>
        </Show>
      </div>
    </Show>
  );
}
