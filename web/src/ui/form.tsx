import { For, Show, createSignal, type JSX } from "solid-js";
import { createStore } from "solid-js/store";
import { mapSubmitError, summaryHeading } from "../lib/core/records/form";

/**
 * The form-state layer: a draft schema (the form's fields and a function from the current input
 * to messages per field), field errors, a form-level error and the error summary.
 */
export interface FormSchema<V extends Record<string, unknown>> {
  fields: { [K in keyof V & string]: { label: string } };
  validate: (values: V) => Partial<Record<keyof V & string, string | undefined>>;
  aliases?: Record<string, string>;
}

let formCount = 0;

export function createForm<V extends Record<string, unknown>>(schema: FormSchema<V>, initial: V) {
  const id = `form${++formCount}`;
  const [values, setValues] = createStore<V>({ ...initial });
  const [errors, setErrors] = createStore<Record<string, string | undefined>>({});
  const [formError, setFormError] = createSignal<string>();
  const [submitting, setSubmitting] = createSignal(false);
  const [showSummary, setShowSummary] = createSignal(false);
  const names = Object.keys(schema.fields) as (keyof V & string)[];
  const fieldId = (name: string) => `${id}-${name}`;
  let summaryEl: HTMLDivElement | undefined;

  const shownErrors = () => names.filter((n) => errors[n]);

  const focusFirst = () =>
    queueMicrotask(() => {
      const first = shownErrors()[0];
      const el = first ? document.getElementById(fieldId(first)) : summaryEl;
      el?.focus();
    });

  async function submit(handler: (values: V) => Promise<unknown>): Promise<void> {
    if (submitting()) return;
    const messages = schema.validate({ ...values } as V);
    setErrors(Object.fromEntries(names.map((n) => [n, messages[n] || undefined])));
    setFormError(undefined);
    if (names.some((n) => messages[n])) {
      setShowSummary(true);
      focusFirst();
      return;
    }
    setSubmitting(true);
    try {
      await handler({ ...values } as V);
      setShowSummary(false);
    } catch (error) {
      const mapped = mapSubmitError(error, names, schema.aliases);
      setErrors(Object.fromEntries(names.map((n) => [n, mapped.fields[n]])));
      setFormError(mapped.form);
      setShowSummary(true);
      focusFirst();
    } finally {
      setSubmitting(false);
    }
  }

  function ErrorSummary() {
    return (
      <Show when={showSummary() && (shownErrors().length > 0 || formError())}>
        <div class="error-summary" tabindex="-1" ref={summaryEl} role="alert">
          <h2>{summaryHeading(shownErrors().length, formError())}</h2>
          <Show when={shownErrors().length > 0}>
            <ul>
              <For each={shownErrors()}>
                {(n) => (
                  <li>
                    <a
                      href={`#${fieldId(n)}`}
                      onClick={(e) => {
                        e.preventDefault();
                        const el = document.getElementById(fieldId(n));
                        el?.scrollIntoView({ block: "center" });
                        el?.focus();
                      }}
                    >
                      {schema.fields[n]?.label && errors[n]
                        ? `${schema.fields[n].label}: ${errors[n]}`
                        : "Check this field"}
                    </a>
                  </li>
                )}
              </For>
            </ul>
            <Show when={formError()}>
              <p>{formError()}</p>
            </Show>
          </Show>
        </div>
      </Show>
    );
  }

  return {
    values,
    set: <K extends keyof V & string>(name: K, value: V[K]) =>
      setValues(name as never, value as never),
    errors,
    setFieldError: (name: keyof V & string, message: string | undefined) =>
      setErrors(name, message),
    formError,
    submitting,
    submit,
    fieldId,
    ErrorSummary,
    reset: (v: V) => {
      setValues({ ...v });
      setErrors({});
      setFormError(undefined);
      setShowSummary(false);
    },
  };
}

/** A labelled field with its error line, linked as the control's description. */
export function Field(props: {
  id: string;
  label: string;
  error?: string;
  description?: string;
  children: (attrs: {
    id: string;
    "aria-invalid": boolean;
    "aria-describedby": string | undefined;
  }) => JSX.Element;
}) {
  const describedBy = () =>
    [props.description ? `${props.id}-desc` : "", props.error ? `${props.id}-error` : ""]
      .filter(Boolean)
      .join(" ") || undefined;
  return (
    <div class="field" classList={{ invalid: !!props.error }}>
      <label for={props.id}>{props.label}</label>
      <Show when={props.description}>
        <p id={`${props.id}-desc`} class="field-description">
          {props.description}
        </p>
      </Show>
      {props.children({
        id: props.id,
        "aria-invalid": !!props.error,
        "aria-describedby": describedBy(),
      })}
      <Show when={props.error}>
        <p id={`${props.id}-error`} class="field-error">
          {props.error}
        </p>
      </Show>
    </div>
  );
}
