import { A, useNavigate } from "@solidjs/router";
import { For, Index, Match, Show, Switch, createSignal } from "solid-js";
import { displayMessage } from "../../lib/core/api/errors";
import { confirmAction } from "../../lib/core/shell/confirm";
import { showToast } from "../../lib/core/shell/toasts";
import { Field, createForm } from "../../ui/form";
import { ToggleSwitch } from "../../ui/Switch";
import {
  blankCount,
  blankRows,
  buildBody,
  draftOf,
  emptyDraft,
  validateDraft,
  type CardDraft,
} from "../cardForm";
import { archiveCard, createCard, deleteCard, restoreCard, updateCard } from "../data";
import { cardTypes, typeLabels, type Card } from "../types";
import { TagInput as TagInputField } from "./TagInput";

const schema = {
  fields: {
    type: { label: "Type" },
    front: { label: "Front" },
    back: { label: "Back" },
    tags: { label: "Tags" },
    boolAnswer: { label: "Answer" },
    choices: { label: "Choices" },
    blanks: { label: "Blanks" },
    freeTextAnswers: { label: "Accepted answers" },
    numericAnswer: { label: "Answer" },
    numericTolerance: { label: "Tolerance" },
    fuzzyMatch: { label: "Accept near matches" },
    fuzzyDistance: { label: "Max edits (Levenshtein)" },
    answer: { label: "Answer" },
  },
  validate: validateDraft,
  aliases: { choices: "answer", blanks: "answer", boolAnswer: "answer" },
} satisfies Parameters<typeof createForm<CardDraft>>[0];

/** "New card" or "Edit card": the five types' answer fields, tags, and the edit actions. */
export function CardFormPage(props: { card?: Card }) {
  const navigate = useNavigate();
  const editing = () => props.card !== undefined;
  const form = createForm<CardDraft>(schema, props.card ? draftOf(props.card) : emptyDraft());
  const v = form.values;
  const [actionError, setActionError] = createSignal<string>();
  const fuzzyShown = () => v.type === "fill_blank" || v.type === "free_text";

  const save = () =>
    form.submit(async (values) => {
      const body = buildBody(values);
      if (props.card) await updateCard(props.card.id, body);
      else await createCard(body);
      navigate("/flashcards/database");
    });

  const act = async (verb: string, run: () => Promise<unknown>) => {
    setActionError(undefined);
    try {
      await run();
      navigate("/flashcards/database");
    } catch (e) {
      setActionError(`Could not ${verb}: ${displayMessage(e)}`);
    }
  };

  /**
   * Archive and restore return to the database at once, the list showing the new state; a
   * failure puts the card back as it was and says so in a toast.
   */
  const toggleArchive = (verb: "archive" | "restore", run: () => Promise<unknown>) => {
    setActionError(undefined);
    run().catch((e) =>
      showToast({ region: "notifications", text: `Could not ${verb} card: ${displayMessage(e)}` }),
    );
    navigate("/flashcards/database");
  };

  const remove = async () => {
    const ok = await confirmAction({
      title: "Delete this card?",
      body: "Its review history is deleted too.",
      confirm: "Delete card",
      cancel: "Keep card",
    });
    if (ok) await act("delete", () => deleteCard(props.card!.id));
  };

  const setBlank = (i: number, change: Partial<{ answer: string; alternatives: string }>) => {
    const rows = blankRows(v.front, v.blanks);
    rows[i] = { ...rows[i], ...change };
    form.set("blanks", rows);
  };

  return (
    <div class="page fc-page">
      <A class="back-link" href="/flashcards/database">
        Database
      </A>
      <h1>{editing() ? "Edit card" : "New card"}</h1>
      <p class="lead">
        Write the prompt on the front and the answer fields below it; they follow the card type.
      </p>
      <form
        class="stack fc-form"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <form.ErrorSummary />
        <section class="card stack" aria-labelledby="fc-prompt-h">
          <h2 id="fc-prompt-h">Prompt</h2>
          <p class="muted">What you will be asked.</p>
          <fieldset class="choice-group fc-types" id={form.fieldId("type")}>
            <legend>Type</legend>
            <For each={cardTypes}>
              {(t) => (
                <label class="choice">
                  <input
                    type="radio"
                    name="card-type"
                    value={t}
                    checked={v.type === t}
                    disabled={editing()}
                    onChange={() => form.set("type", t)}
                  />
                  {typeLabels[t]}
                </label>
              )}
            </For>
            <Show when={editing()}>
              <p class="field-description">Card type cannot change after creation.</p>
            </Show>
          </fieldset>
          <Field id={form.fieldId("front")} label="Front" error={form.errors.front}>
            {(attrs) => (
              <textarea
                {...attrs}
                rows={3}
                value={v.front}
                placeholder={
                  v.type === "fill_blank" ? "e.g. The capital of France is __" : undefined
                }
                onInput={(e) => form.set("front", e.currentTarget.value)}
              />
            )}
          </Field>
          <Field
            id={form.fieldId("back")}
            label="Back"
            description="Shown after you answer."
            error={form.errors.back}
          >
            {(attrs) => (
              <textarea
                {...attrs}
                rows={2}
                value={v.back}
                onInput={(e) => form.set("back", e.currentTarget.value)}
              />
            )}
          </Field>
        </section>

        <section class="card stack" aria-labelledby="fc-answer-h">
          <h2 id="fc-answer-h">Answer</h2>
          <p class="muted">What counts as correct.</p>
          <Switch>
            <Match when={v.type === "true_false"}>
              <fieldset class="choice-group">
                <legend>Correct answer</legend>
                <label class="choice">
                  <input
                    type="radio"
                    name="bool-answer"
                    checked={v.boolAnswer}
                    onChange={() => form.set("boolAnswer", true)}
                  />
                  True
                </label>
                <label class="choice">
                  <input
                    type="radio"
                    name="bool-answer"
                    checked={!v.boolAnswer}
                    onChange={() => form.set("boolAnswer", false)}
                  />
                  False
                </label>
              </fieldset>
            </Match>
            <Match when={v.type === "multiple_choice"}>
              <p>Choices — check every correct one.</p>
              <ol class="fc-choice-rows">
                <Index each={v.choices}>
                  {(row, i) => (
                    <li class="row">
                      <input
                        type="checkbox"
                        aria-label={`Correct answer ${i + 1}`}
                        checked={row().isCorrect}
                        onChange={(e) =>
                          form.set(
                            "choices",
                            v.choices.map((c, j) =>
                              j === i ? { ...c, isCorrect: e.currentTarget.checked } : c,
                            ),
                          )
                        }
                      />
                      <input
                        aria-label={`Choice text ${i + 1}`}
                        value={row().text}
                        onInput={(e) =>
                          form.set(
                            "choices",
                            v.choices.map((c, j) =>
                              j === i ? { ...c, text: e.currentTarget.value } : c,
                            ),
                          )
                        }
                      />
                      <button
                        type="button"
                        class="button"
                        aria-label={`Remove choice ${i + 1}`}
                        onClick={() =>
                          form.set(
                            "choices",
                            v.choices.filter((_, j) => j !== i),
                          )
                        }
                      >
                        Remove choice
                      </button>
                    </li>
                  )}
                </Index>
              </ol>
              <button
                type="button"
                class="button"
                disabled={v.choices.length >= 10}
                onClick={() => form.set("choices", [...v.choices, { text: "", isCorrect: false }])}
              >
                Add choice
              </button>
            </Match>
            <Match when={v.type === "fill_blank"}>
              <Show
                when={blankCount(v.front) > 0}
                fallback={
                  <p>
                    Type two underscores (__) in the Front where each blank goes, then enter its
                    answer here.
                  </p>
                }
              >
                <p>
                  Enter the correct answer for each blank, in the order they appear in the Front (
                  {blankCount(v.front)} {blankCount(v.front) === 1 ? "blank" : "blanks"}).
                  Alternatives are other accepted answers, separated by commas.
                </p>
                <Index each={blankRows(v.front, v.blanks)}>
                  {(row, i) => (
                    <div class="row fc-blank-row">
                      <Field id={`${form.fieldId("blanks")}-${i}`} label={`Blank ${i + 1} answer`}>
                        {(attrs) => (
                          <input
                            {...attrs}
                            value={row().answer}
                            onInput={(e) => setBlank(i, { answer: e.currentTarget.value })}
                          />
                        )}
                      </Field>
                      <Field
                        id={`${form.fieldId("blanks")}-${i}-alt`}
                        label="Alternatives (comma-separated)"
                      >
                        {(attrs) => (
                          <input
                            {...attrs}
                            value={row().alternatives}
                            onInput={(e) => setBlank(i, { alternatives: e.currentTarget.value })}
                          />
                        )}
                      </Field>
                    </div>
                  )}
                </Index>
              </Show>
            </Match>
            <Match when={v.type === "free_text"}>
              <Field
                id={form.fieldId("freeTextAnswers")}
                label="Accepted answers"
                description="One per line. Leave empty to grade yourself after revealing."
                error={form.errors.freeTextAnswers}
              >
                {(attrs) => (
                  <textarea
                    {...attrs}
                    rows={3}
                    value={v.freeTextAnswers}
                    onInput={(e) => form.set("freeTextAnswers", e.currentTarget.value)}
                  />
                )}
              </Field>
            </Match>
            <Match when={v.type === "numeric"}>
              <Field
                id={form.fieldId("numericAnswer")}
                label="Answer"
                error={form.errors.numericAnswer}
              >
                {(attrs) => (
                  <input
                    {...attrs}
                    type="number"
                    step="any"
                    value={v.numericAnswer}
                    onInput={(e) => form.set("numericAnswer", e.currentTarget.value)}
                  />
                )}
              </Field>
              <Field
                id={form.fieldId("numericTolerance")}
                label="Tolerance"
                error={form.errors.numericTolerance}
              >
                {(attrs) => (
                  <input
                    {...attrs}
                    type="number"
                    step="any"
                    value={v.numericTolerance}
                    onInput={(e) => form.set("numericTolerance", e.currentTarget.value)}
                  />
                )}
              </Field>
            </Match>
          </Switch>
          <Show when={form.errors.answer}>
            <p class="field-error" id={form.fieldId("answer")} tabindex="-1">
              {form.errors.answer}
            </p>
          </Show>
          <Show when={fuzzyShown()}>
            <ToggleSwitch
              id={form.fieldId("fuzzyMatch")}
              label="Accept near matches"
              description="Forgive typos: answers within a few edits of an accepted one count as correct."
              checked={v.fuzzyMatch}
              onChange={(on) => form.set("fuzzyMatch", on)}
            />
            <Show when={v.fuzzyMatch}>
              <Field
                id={form.fieldId("fuzzyDistance")}
                label="Max edits (Levenshtein)"
                error={form.errors.fuzzyDistance}
              >
                {(attrs) => (
                  <input
                    {...attrs}
                    type="number"
                    min="1"
                    max="5"
                    step="1"
                    value={v.fuzzyDistance}
                    onInput={(e) => form.set("fuzzyDistance", e.currentTarget.value)}
                  />
                )}
              </Field>
            </Show>
          </Show>
        </section>

        <section class="card stack" aria-labelledby="fc-organise-h">
          <h2 id="fc-organise-h">Organise</h2>
          <p class="muted">Tags group cards for focused review.</p>
          <Field
            id={form.fieldId("tags")}
            label="Tags"
            description="Pick existing tags or type a new one; new tags are created automatically."
            error={form.errors.tags}
          >
            {(attrs) => (
              <TagInputField
                id={attrs.id}
                describedBy={attrs["aria-describedby"]}
                invalid={attrs["aria-invalid"]}
                value={v.tags}
                onChange={(t) => form.set("tags", t)}
              />
            )}
          </Field>
        </section>

        <div class="row">
          <button type="submit" class="button primary" disabled={form.submitting()}>
            {editing() ? "Save card" : "Create card"}
          </button>
          <A class="button" href="/flashcards/database">
            Cancel
          </A>
        </div>
      </form>
      <Show when={props.card}>
        {(card) => (
          <div class="row fc-edit-actions">
            <Show
              when={card().archivedAt}
              fallback={
                <button
                  type="button"
                  class="button"
                  onClick={() => toggleArchive("archive", () => archiveCard(card().id))}
                >
                  Archive
                </button>
              }
            >
              <button
                type="button"
                class="button"
                onClick={() => toggleArchive("restore", () => restoreCard(card().id))}
              >
                Restore
              </button>
            </Show>
            <button type="button" class="button danger" onClick={() => void remove()}>
              Delete
            </button>
          </div>
        )}
      </Show>
      <Show when={actionError()}>
        <p class="form-error" role="alert">
          {actionError()}
        </p>
      </Show>
    </div>
  );
}
