import { createSignal } from "solid-js";
import { inputModeFor, parseNumberEntry, stepValue } from "../lib/core/records/numbers";

/**
 * A numeric field that accepts what people type in any common locale, with stepper buttons.
 * `value` undefined means "no value".
 */
export function NumberField(props: {
  id: string;
  label: string;
  value: number | undefined;
  onChange: (value: number | undefined) => void;
  step?: number;
  min?: number;
  max?: number;
  error?: string;
  unit?: string;
}) {
  const bounds = () => ({ step: props.step ?? 1, min: props.min, max: props.max });
  const [text, setText] = createSignal(props.value === undefined ? "" : String(props.value));
  const set = (v: number | undefined) => {
    setText(v === undefined ? "" : String(v));
    props.onChange(v);
  };
  return (
    <div class="field number-field" classList={{ invalid: !!props.error }}>
      <label for={props.id}>{props.label}</label>
      <div class="row">
        <button
          type="button"
          class="button small"
          aria-label={`Decrease ${props.label}`}
          onClick={() => set(stepValue(parseNumberEntry(text()), -1, bounds()))}
        >
          −
        </button>
        <input
          id={props.id}
          type="text"
          inputmode={inputModeFor(bounds())}
          value={text()}
          aria-invalid={!!props.error}
          aria-describedby={props.error ? `${props.id}-error` : undefined}
          onInput={(e) => {
            setText(e.currentTarget.value);
            props.onChange(parseNumberEntry(e.currentTarget.value));
          }}
        />
        {props.unit && <span class="muted">{props.unit}</span>}
        <button
          type="button"
          class="button small"
          aria-label={`Increase ${props.label}`}
          onClick={() => set(stepValue(parseNumberEntry(text()), 1, bounds()))}
        >
          +
        </button>
      </div>
      {props.error && (
        <p id={`${props.id}-error`} class="field-error">
          {props.error}
        </p>
      )}
    </div>
  );
}
