import { For } from "solid-js";

/**
 * A row of radio buttons drawn as one segmented control (.notes-graph-segmented). With a
 * `label` the row is a named radiogroup; without one its surrounding field names it.
 */
export function Segmented<T extends string>(props: {
  name: string;
  options: readonly { value: T; label: string }[];
  value: T;
  onChange(value: T): void;
  label?: string;
  disabled?: boolean;
}) {
  return (
    <div
      class="notes-graph-segmented"
      role={props.label ? "radiogroup" : undefined}
      aria-label={props.label}
    >
      <For each={props.options}>
        {(option) => (
          <label classList={{ checked: props.value === option.value, disabled: !!props.disabled }}>
            <input
              type="radio"
              name={props.name}
              value={option.value}
              checked={props.value === option.value}
              disabled={props.disabled}
              onChange={() => props.onChange(option.value)}
            />
            {option.label}
          </label>
        )}
      </For>
    </div>
  );
}
