import { A, createAsync } from "@solidjs/router";
import { Show } from "solid-js";
import { accountOverview, confirmsEmail, deleteAccount } from "../../../account/data";
import { createForm, Field } from "../../../ui/form";

export default function DeleteAccountPage() {
  const account = createAsync(() => accountOverview());
  const form = createForm(
    {
      fields: { confirmEmail: { label: "Email" } },
      validate: (v) => ({
        confirmEmail: confirmsEmail(v.confirmEmail as string, account()?.email ?? "")
          ? undefined
          : "Type your account email to confirm",
      }),
      aliases: { email: "confirmEmail" },
    },
    { confirmEmail: "" },
  );
  return (
    <div class="page narrow">
      <A href="/account" class="back-link">
        Account
      </A>
      <h1>Delete account</h1>
      <p class="lead">
        Permanently deletes your account and everything in it: notes, chats, files, diagrams,
        projects, your schedule, goals, metrics, workouts and fitness plans, food log and recipes,
        flashcards and timers. This can't be undone.
      </p>
      <Show when={account()}>
        {(a) => (
          <form
            class="stack"
            noValidate
            onSubmit={(e) => {
              e.preventDefault();
              void form.submit((v) => deleteAccount((v.confirmEmail as string).trim()));
            }}
          >
            <form.ErrorSummary />
            <section class="card">
              <h2>Before you go</h2>
              <p class="muted">Keep a copy of your data first.</p>
              <A href="/account/export">Export your data</A>
            </section>
            <section class="card">
              <h2>Confirm</h2>
              <p class="muted">Type the email address of this account to confirm.</p>
              <Field
                id={form.fieldId("confirmEmail")}
                label="Email"
                description={a().email}
                error={form.errors.confirmEmail}
              >
                {(attrs) => (
                  <input
                    {...attrs}
                    type="email"
                    autocomplete="off"
                    value={form.values.confirmEmail as string}
                    onInput={(e) => form.set("confirmEmail", e.currentTarget.value)}
                  />
                )}
              </Field>
              <Show when={form.formError() && !form.errors.confirmEmail}>
                <p class="form-error" role="alert">
                  {form.formError()}
                </p>
              </Show>
              <button
                type="submit"
                class="button danger"
                data-track="delete_account"
                disabled={form.submitting()}
              >
                {form.submitting() ? "Deleting…" : "Delete everything"}
              </button>
            </section>
          </form>
        )}
      </Show>
    </div>
  );
}
