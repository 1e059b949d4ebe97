import { A, useSearchParams } from "@solidjs/router";
import { For, Show, createSignal } from "solid-js";
import { navEntries } from "../../../lib/core/nav";
import { createForm, Field } from "../../../ui/form";
import {
  categories,
  categoryFromLink,
  messageProblem,
  sendFeedback,
  type Category,
} from "../../../feedback/data";

export default function SendFeedbackPage() {
  const [params] = useSearchParams();
  const [sent, setSent] = createSignal(false);
  const form = createForm(
    {
      fields: {
        category: { label: "Category" },
        app: { label: "App" },
        message: { label: "Message" },
      },
      validate: (v) => ({ message: messageProblem(v.message as string) }),
    },
    {
      category: categoryFromLink(params.category as string | undefined) as Category,
      app: "",
      message: "",
    },
  );
  const placeholder = () =>
    form.values.category === "bug"
      ? "What happened, and what did you expect? Steps to reproduce help."
      : "Tell us more";
  return (
    <div class="page narrow">
      <h1>Send feedback</h1>
      <p class="lead">Report a bug, suggest a feature, or tell us anything else.</p>
      <p>
        <A href="/feedback/mine">Your previous feedback</A>
      </p>
      <Show
        when={!sent()}
        fallback={
          <section class="card" role="status">
            <h2>Thanks!</h2>
            <p>We read every message.</p>
            <div class="row">
              <A href="/" class="button">
                Back to Quorvantis
              </A>
              <button
                type="button"
                class="button"
                onClick={() => {
                  form.set("message", "");
                  setSent(false);
                }}
              >
                Send another
              </button>
            </div>
          </section>
        }
      >
        <form
          class="stack"
          noValidate
          onSubmit={(e) => {
            e.preventDefault();
            void form.submit(async (v) => {
              await sendFeedback({
                category: v.category as Category,
                message: (v.message as string).trim(),
                app: v.app as string,
              });
              setSent(true);
            });
          }}
        >
          <form.ErrorSummary />
          <fieldset class="field" id={form.fieldId("category")}>
            <legend>Category</legend>
            <p class="field-description">What is this about?</p>
            <For each={categories}>
              {(c) => (
                <label class="radio">
                  <input
                    type="radio"
                    name="category"
                    value={c.value}
                    checked={form.values.category === c.value}
                    onChange={() => form.set("category", c.value)}
                  />
                  <span>
                    {c.label} <span class="muted">{c.hint}</span>
                  </span>
                </label>
              )}
            </For>
          </fieldset>
          <Field
            id={form.fieldId("app")}
            label="App (optional)"
            description="Which app is this for?"
            error={form.errors.app}
          >
            {(attrs) => (
              <select
                {...attrs}
                value={form.values.app as string}
                onChange={(e) => form.set("app", e.currentTarget.value)}
              >
                <option value="">No specific app</option>
                <For each={navEntries.filter((n) => n.link !== "/")}>
                  {(n) => <option value={n.link.slice(1)}>{n.label}</option>}
                </For>
              </select>
            )}
          </Field>
          <Field id={form.fieldId("message")} label="Message" error={form.errors.message}>
            {(attrs) => (
              <textarea
                {...attrs}
                rows={8}
                placeholder={placeholder()}
                value={form.values.message as string}
                onInput={(e) => form.set("message", e.currentTarget.value)}
              />
            )}
          </Field>
          <div>
            <button type="submit" class="button primary" disabled={form.submitting()}>
              Send
            </button>
          </div>
        </form>
      </Show>
    </div>
  );
}
