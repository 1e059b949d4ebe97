import { createAsync } from "@solidjs/router";
import { For, Show, createSignal } from "solid-js";
import { durationMetrics } from "../data";
import type { MetricTarget } from "../run";

export type Choice = { kind: "none" } | { kind: "metric"; metric: MetricTarget | null };

let choiceCount = 0;

/**
 * "Track time to": nothing, or a duration metric found by search (metrics whose unit is a
 * duration and that are not tied to a project). Shared by the linking panel and the preset form.
 */
export function TargetChoice(props: {
  choice: Choice;
  onChange: (c: Choice) => void;
  error?: string;
  disabled?: boolean;
}) {
  const id = `target-choice-${++choiceCount}`;
  const [q, setQ] = createSignal("");
  const metrics = createAsync(() =>
    props.choice.kind === "metric" ? durationMetrics(q().trim()) : Promise.resolve([]),
  );
  const chosen = () => (props.choice.kind === "metric" ? props.choice.metric : null);
  return (
    <fieldset class="choice-group stack target-choice" disabled={props.disabled}>
      <legend>Track time to</legend>
      <label class="choice">
        <input
          type="radio"
          name={id}
          checked={props.choice.kind === "none"}
          onChange={() => props.onChange({ kind: "none" })}
        />
        Nothing (just a timer)
      </label>
      <label class="choice">
        <input
          type="radio"
          name={id}
          checked={props.choice.kind === "metric"}
          onChange={() => props.onChange({ kind: "metric", metric: chosen() })}
        />
        A duration metric
      </label>
      <Show when={props.choice.kind === "metric"}>
        <p class="field-description">Time on a project is tracked through the project.</p>
        <div class="field">
          <label for={`${id}-search`}>Search duration metrics…</label>
          <input
            id={`${id}-search`}
            type="search"
            placeholder="Search duration metrics…"
            value={q()}
            onInput={(e) => setQ(e.currentTarget.value)}
            aria-describedby={props.error ? `${id}-error` : undefined}
          />
        </div>
        <Show when={props.error}>
          <p id={`${id}-error`} class="field-error">
            {props.error}
          </p>
        </Show>
        <ul class="target-results" aria-label="Duration metrics">
          <For each={metrics() ?? []}>
            {(m) => (
              <li>
                <label class="choice">
                  <input
                    type="radio"
                    name={`${id}-metric`}
                    checked={chosen()?.metricId === m.id}
                    onChange={() =>
                      props.onChange({
                        kind: "metric",
                        metric: {
                          kind: "metric",
                          metricId: m.id,
                          metricName: m.name,
                          factor: m.unit.factor,
                          offset: m.unit.offset,
                        },
                      })
                    }
                  />
                  {m.name}
                </label>
              </li>
            )}
          </For>
        </ul>
        <Show when={chosen() && !(metrics() ?? []).some((m) => m.id === chosen()!.metricId)}>
          <p class="field-description">Chosen: {chosen()!.metricName}</p>
        </Show>
      </Show>
    </fieldset>
  );
}
