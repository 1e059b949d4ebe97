import { createAsync, useNavigate } from "@solidjs/router";
import { For, Match, Show, Switch, createEffect, createSignal, on } from "solid-js";
import { authGuard, onboardingState, refreshAuth } from "../lib/core/auth/session";
import { revalidate } from "../lib/core/cache";
import { displayMessage, errorReference } from "../lib/core/api/errors";
import { setStandaloneTitle } from "../lib/core/shell/pageTitle";
import { Logo } from "../ui/Logo";
import { NumberField } from "../ui/NumberField";
import { onboardingApi } from "./api";
import {
  canContinue,
  doneSummary,
  groupItems,
  initialAnswers,
  shownQuestions,
  skipAnswers,
  stepTitle,
  unitLabel,
} from "./rules";
import type { Answers, Question, StarterItem, Step } from "./types";
import "./setup.css";

type Screen =
  | { name: "intro" }
  | { name: "step"; index: number }
  | { name: "review" }
  | { name: "done"; created: StarterItem[]; skipped: StarterItem[] };

/** /setup: the questionnaire, the review of the starter kit, and its creation. */
export function Setup() {
  const account = createAsync(() => authGuard());
  const state = createAsync(() => onboardingState());
  return (
    <Show when={account() && state()} fallback={<div class="setup-page" aria-busy="true" />}>
      <SetupRun
        steps={(state()!.questionnaire?.steps ?? []) as Step[]}
        returning={state()!.completed === true}
        account={account()!}
      />
    </Show>
  );
}

function SetupRun(props: {
  steps: Step[];
  returning: boolean;
  account: { name?: string; email: string };
}) {
  const navigate = useNavigate();
  const [answers, setAnswers] = createSignal<Answers>(
    initialAnswers(
      props.steps,
      props.account,
      typeof navigator !== "undefined" ? navigator.language : undefined,
    ),
  );
  const [screen, setScreen] = createSignal<Screen>({ name: "intro" });
  const [items, setItems] = createSignal<StarterItem[] | undefined>();
  const [previewError, setPreviewError] = createSignal<unknown>();
  const [busy, setBusy] = createSignal(false);
  const [commitError, setCommitError] = createSignal<string | undefined>();
  let heading: HTMLHeadingElement | undefined;
  const total = () => props.steps.length + 1;
  setStandaloneTitle("Set up Quorvantis");

  createEffect(on(screen, () => queueMicrotask(() => heading?.focus()), { defer: true }));

  const set = (id: string, value: unknown) => setAnswers((a) => ({ ...a, [id]: value }));
  const stepIndex = () => {
    const s = screen();
    return s.name === "step" ? s.index : 0;
  };
  const goStep = (index: number) => setScreen({ name: "step", index });
  const review = async () => {
    setScreen({ name: "review" });
    setItems(undefined);
    setPreviewError(undefined);
    setCommitError(undefined);
    try {
      setItems((await onboardingApi.preview({ body: { answers: answers() } })).items);
    } catch (e) {
      setPreviewError(e);
    }
  };
  const commit = async (with_: Answers, toDone: boolean) => {
    setBusy(true);
    setCommitError(undefined);
    try {
      const r = await onboardingApi.commit({ body: { answers: with_ } });
      if (toDone) setScreen({ name: "done", created: r.created, skipped: r.skipped });
      else await finish();
    } catch (e) {
      setCommitError(displayMessage(e));
    } finally {
      setBusy(false);
    }
  };
  const finish = async () => {
    await Promise.all([refreshAuth(), revalidate(["onboarding:state", "account:overview"])]);
    navigate("/");
  };
  const progress = () => {
    const s = screen();
    if (s.name === "step") return s.index + 1;
    if (s.name === "review") return total();
    return undefined;
  };

  return (
    <div class="setup-page">
      <header class="setup-header">
        <Logo />
        <Show when={screen().name !== "done"}>
          <Show
            when={props.returning}
            fallback={
              <button
                type="button"
                class="button link"
                disabled={busy()}
                onClick={() => void commit(skipAnswers, false)}
              >
                Skip setup
              </button>
            }
          >
            <a href="/">Cancel</a>
          </Show>
        </Show>
      </header>
      <main class="setup-card" id="main">
        <Show when={progress()}>
          {(n) => (
            <div class="setup-progress">
              <progress aria-label="Setup progress" max={total()} value={n()} />
              <span>
                Step {n()} of {total()}
              </span>
            </div>
          )}
        </Show>
        <Switch>
          <Match when={screen().name === "intro"}>
            <h1 ref={heading} tabindex="-1">
              Set up Quorvantis in a minute
            </h1>
            <p class="lead">
              {props.returning
                ? "Add the starter kit again. Anything you already have is left alone."
                : "A few questions, and your projects, metrics, workouts, flashcards, goals, and schedule are ready. Every answer can change later."}
            </p>
            <div class="setup-actions">
              <button type="button" class="button" onClick={() => void review()}>
                Use the defaults
              </button>
              <button
                type="button"
                class="button primary"
                onClick={() => (props.steps.length ? goStep(0) : void review())}
              >
                Get started
              </button>
            </div>
          </Match>
          <Match when={screen().name === "step"}>
            {(() => {
              const index = stepIndex;
              const step = () => props.steps[index()] ?? props.steps[0];
              return (
                <form
                  onSubmit={(e) => {
                    e.preventDefault();
                    if (!canContinue(step(), answers())) return;
                    if (index() + 1 < props.steps.length) goStep(index() + 1);
                    else void review();
                  }}
                >
                  <h1 ref={heading} tabindex="-1">
                    {stepTitle(step())}
                  </h1>
                  <Show when={step().description}>
                    <p class="lead">{step().description}</p>
                  </Show>
                  <For each={shownQuestions(step(), answers())}>
                    {(q) => (
                      <QuestionField
                        question={q}
                        lone={step().questions.length === 1}
                        answers={answers()}
                        onChange={(v) => set(q.id, v)}
                      />
                    )}
                  </For>
                  <div class="setup-actions">
                    <button
                      type="button"
                      class="button"
                      onClick={() =>
                        index() === 0 ? setScreen({ name: "intro" }) : goStep(index() - 1)
                      }
                    >
                      Back
                    </button>
                    <button
                      type="submit"
                      class="button primary"
                      disabled={!canContinue(step(), answers())}
                    >
                      Continue
                    </button>
                  </div>
                </form>
              );
            })()}
          </Match>
          <Match when={screen().name === "review"}>
            <h1 ref={heading} tabindex="-1">
              Here's what we'll set up
            </h1>
            <p class="lead">Open a group to see what's in it.</p>
            <Switch>
              <Match when={previewError()}>
                {(e) => (
                  <div class="setup-failure" role="alert">
                    <p>
                      <strong>Couldn't put your setup together.</strong>
                    </p>
                    <p>{displayMessage(e())}</p>
                    <Show when={errorReference(e())}>
                      {(ref) => <p class="muted">Reference: {ref()}</p>}
                    </Show>
                    <button
                      type="button"
                      class="button"
                      onClick={() =>
                        props.steps.length
                          ? goStep(props.steps.length - 1)
                          : setScreen({ name: "intro" })
                      }
                    >
                      Change my answers
                    </button>
                  </div>
                )}
              </Match>
              <Match when={!items()}>
                <p role="status">Working it out…</p>
              </Match>
              <Match when={items()!.length === 0}>
                <p>
                  <strong>Nothing yet.</strong>
                </p>
                <p class="muted">You can add everything later.</p>
              </Match>
              <Match when={items()}>
                <div class="setup-groups">
                  <For each={groupItems(items()!)}>
                    {(g) => (
                      <details>
                        <summary>
                          {g.label} ({g.items.length})
                        </summary>
                        <ul>
                          <For each={g.items}>
                            {(item) => (
                              <li>
                                <strong>{item.name}</strong>
                                <Show when={item.detail}>
                                  <span class="muted"> — {item.detail}</span>
                                </Show>
                              </li>
                            )}
                          </For>
                        </ul>
                      </details>
                    )}
                  </For>
                </div>
              </Match>
            </Switch>
            <div class="setup-actions">
              <button
                type="button"
                class="button"
                disabled={busy()}
                onClick={() =>
                  props.steps.length ? goStep(props.steps.length - 1) : setScreen({ name: "intro" })
                }
              >
                Back
              </button>
              <button
                type="button"
                class="button primary"
                disabled={busy() || !items()}
                onClick={() => void commit(answers(), true)}
              >
                {busy() ? "Setting up…" : "Create my setup"}
              </button>
            </div>
          </Match>
          <Match when={screen().name === "done" && (screen() as Extract<Screen, { name: "done" }>)}>
            {(done) => (
              <>
                <h1 ref={heading} tabindex="-1">
                  You're all set
                </h1>
                <p class="lead">{doneSummary(done().created.length, done().skipped.length)}</p>
                <ul class="setup-done">
                  <For each={groupItems(done().created)}>
                    {(g) => (
                      <li>
                        <strong>{g.label}</strong>:{" "}
                        {g.items.length === 1 ? g.items[0].name : `${g.items.length} added`}
                      </li>
                    )}
                  </For>
                </ul>
                <div class="setup-actions">
                  <button type="button" class="button primary" onClick={() => void finish()}>
                    Go to dashboard
                  </button>
                </div>
              </>
            )}
          </Match>
        </Switch>
        <Show when={commitError()}>
          <p class="field-error" role="alert">
            {commitError()}
          </p>
        </Show>
      </main>
    </div>
  );
}

function QuestionField(props: {
  question: Question;
  lone: boolean;
  answers: Answers;
  onChange: (value: unknown) => void;
}) {
  const q = () => props.question;
  const id = () => `setup-${q().id}`;
  const value = () => props.answers[q().id];
  const label = () => (props.lone ? q().description || q().title : q().title);
  return (
    <div class="setup-question">
      <Switch
        fallback={
          <label class="setup-check">
            <input
              type="checkbox"
              checked={value() === true}
              onChange={(e) => props.onChange(e.currentTarget.checked)}
            />
            {label()}
          </label>
        }
      >
        <Match when={q().kind === "number"}>
          <NumberField
            id={id()}
            label={label()}
            value={typeof value() === "number" ? (value() as number) : undefined}
            min={q().min}
            max={q().max}
            unit={unitLabel(q(), props.answers)}
            onChange={(v) => props.onChange(v)}
          />
        </Match>
        <Match when={q().kind === "text"}>
          <div class="field">
            <label for={id()}>{label()}</label>
            <input
              id={id()}
              type="text"
              maxLength={200}
              value={typeof value() === "string" ? (value() as string) : ""}
              onInput={(e) => props.onChange(e.currentTarget.value)}
            />
          </div>
        </Match>
        <Match when={q().kind === "single" || q().kind === "multi"}>
          <fieldset class="setup-choices">
            <legend>{label()}</legend>
            <For each={q().options ?? []}>
              {(o) => {
                const multi = () => q().kind === "multi";
                const chosen = () =>
                  multi()
                    ? Array.isArray(value()) && (value() as string[]).includes(o.value)
                    : value() === o.value;
                return (
                  <label class="setup-check">
                    <input
                      type={multi() ? "checkbox" : "radio"}
                      name={id()}
                      value={o.value}
                      checked={chosen()}
                      onChange={(e) => {
                        if (!multi()) return props.onChange(o.value);
                        const list = Array.isArray(value()) ? (value() as string[]) : [];
                        props.onChange(
                          e.currentTarget.checked
                            ? [...list.filter((v) => v !== o.value), o.value]
                            : list.filter((v) => v !== o.value),
                        );
                      }}
                    />
                    {o.label}
                  </label>
                );
              }}
            </For>
          </fieldset>
        </Match>
      </Switch>
      <Show when={!props.lone && q().description}>
        <p class="muted setup-hint">{q().description}</p>
      </Show>
    </div>
  );
}
