import { For, Show } from "solid-js";
import { MAIN_NUTRIENTS, nutrientInfo, type Nutrients } from "./nutrients";
import { amountText, calorieSplit, kcalText } from "./wording";

/** The nutrition facts of an amount: the eight, the split, and any others. */
export function Facts(props: { nutrients: Nutrients; label?: string }) {
  const split = () => calorieSplit(props.nutrients);
  return (
    <div class="nutrition-facts">
      <Show when={props.label}>
        <p class="muted">{props.label}</p>
      </Show>
      <dl class="stat-grid">
        <For each={MAIN_NUTRIENTS}>
          {(n) => (
            <div>
              <dt>{n.name}</dt>
              <dd>
                {n.unit === "kcal"
                  ? kcalText(props.nutrients[n.field!])
                  : amountText(props.nutrients[n.field!], n.unit)}
              </dd>
            </div>
          )}
        </For>
      </dl>
      <Show when={split()}>
        {(s) => (
          <p class="muted">
            Calories from protein {s().protein}%, carbs {s().carbs}%, fat {s().fat}%
          </p>
        )}
      </Show>
      <Show when={props.nutrients.other && Object.keys(props.nutrients.other).length}>
        <details>
          <summary>Vitamins, minerals and more</summary>
          <dl class="stat-grid">
            <For each={Object.entries(props.nutrients.other ?? {})}>
              {([k, v]) => (
                <div>
                  <dt>{nutrientInfo(k).name}</dt>
                  <dd>{amountText(v, nutrientInfo(k).unit)}</dd>
                </div>
              )}
            </For>
          </dl>
        </details>
      </Show>
    </div>
  );
}
