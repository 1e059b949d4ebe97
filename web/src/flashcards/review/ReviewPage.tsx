import { A, useNavigate, useSearchParams } from "@solidjs/router";
import { For, Index, Match, Show, Switch, createEffect, createSignal, on } from "solid-js";
import { useCommandModule, useCommandRegion } from "../../lib/core/commands/solid";
import { cardsApi } from "../api";
import { registerReviewCommands, type ReviewCommandContext } from "../commands";
import { loadQueue, submitReview } from "../data";
import { textMatches } from "../grading";
import { TagChips } from "../pages/TagChips";
import { typeLabels, type Card, type Response } from "../types";
import { createReviewSession, type ReviewSession } from "./session";

const ratingNames = ["Again", "Hard", "Good", "Easy"];
const pieces = (front: string) => front.split(/_{2,}/);

/** /flashcards/review: one study session over the queue, by tag, scheduled or Grind. */
export function ReviewPage() {
  registerReviewCommands();
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams<{ tag?: string; grind?: string }>();
  const grind = () => params.grind === "1";
  const session = createReviewSession({
    loadQueue,
    sendReview: (cardId, body) => submitReview(cardId, body),
    loadStats: () => cardsApi.stats(),
  });
  createEffect(() => session.setGrind(grind()));
  createEffect(
    on(
      () => params.tag,
      (tag) => void session.load(tag || undefined),
    ),
  );

  const exit = () => navigate("/flashcards");
  const ctx: ReviewCommandContext = {
    exit,
    canRate: () => session.revealed() && !session.sending(),
    rate: (r) => void session.rate(r),
  };
  useCommandModule("flashcards.review", () => ctx);

  const total = () => session.cards().length;
  const position = () => Math.min(session.index() + 1, total());

  return (
    <div class="page fc-page fc-review">
      <header class="row fc-review-header">
        <A class="button" href="/flashcards">
          Exit
        </A>
        <Show
          when={session.state() === "session" || session.state() === "done"}
          fallback={<h1>Review</h1>}
        >
          <div class="fc-progress">
            <h1 class="sr-only">Review</h1>
            <progress aria-label="Session progress" max={total()} value={position()} />
            <span>
              {position()} / {total()}
            </span>
          </div>
        </Show>
        <label class="fc-grind" title="Grind mode: reviews never move due dates">
          <input
            type="checkbox"
            role="switch"
            class="switch"
            checked={grind()}
            onChange={(e) =>
              setParams({ grind: e.currentTarget.checked ? "1" : undefined }, { replace: true })
            }
          />
          Grind
        </label>
      </header>
      <Show when={grind()}>
        <p class="muted">Grind mode: reviews never move due dates.</p>
      </Show>
      <Switch>
        <Match when={session.state() === "loading"}>
          <p class="muted" role="status">
            Loading the queue…
          </p>
        </Match>
        <Match when={session.state() === "error"}>
          <div role="alert">
            <p>Could not load the review queue: {session.loadError()}</p>
            <button
              type="button"
              class="button"
              onClick={() => void session.load(params.tag || undefined)}
            >
              Retry
            </button>
          </div>
        </Match>
        <Match when={session.state() === "empty"}>
          <div class="card fc-empty">
            <h2>Nothing due right now</h2>
            <p>
              New cards land in the queue as you add them; scheduled cards return when their due
              date passes.
            </p>
            <A class="button" href="/flashcards">
              Back to flashcards
            </A>
          </div>
        </Match>
        <Match when={session.state() === "done"}>
          <SessionSummary
            session={session}
            onAgain={() => void session.load(params.tag || undefined)}
          />
        </Match>
        <Match when={session.current()}>
          {(card) => <CardFrame card={card()} session={session} ctx={ctx} />}
        </Match>
      </Switch>
    </div>
  );
}

function SessionSummary(props: { session: ReviewSession; onAgain: () => void }) {
  const s = () => props.session.summary();
  return (
    <section class="card fc-summary" aria-labelledby="fc-done-h">
      <h2 id="fc-done-h">Session complete</h2>
      <Show when={s()}>
        {(sum) => (
          <>
            <p class="fc-accuracy">
              <strong>
                {sum().accuracy === null ? "—" : `${Math.round(sum().accuracy! * 100)}%`}
              </strong>{" "}
              accuracy
            </p>
            <dl class="fc-figures">
              <div>
                <dt>Reviewed</dt>
                <dd>{sum().reviewed}</dd>
              </div>
              <div>
                <dt>Correct</dt>
                <dd>{sum().correct}</dd>
              </div>
              <div>
                <dt>Still due</dt>
                <dd>{sum().stillDue}</dd>
              </div>
            </dl>
            <Show when={sum().statsError}>
              <p class="form-error">Could not load session stats.</p>
            </Show>
          </>
        )}
      </Show>
      <div class="row">
        <A class="button primary" href="/flashcards">
          Done
        </A>
        <button type="button" class="button" onClick={() => props.onAgain()}>
          Review again
        </button>
      </div>
    </section>
  );
}

function CardFrame(props: { card: Card; session: ReviewSession; ctx: ReviewCommandContext }) {
  const verdict = () => props.session.clientVerdict();
  const tone = () =>
    !props.session.revealed()
      ? ""
      : verdict() === true
        ? "correct"
        : verdict() === false
          ? "incorrect"
          : "self";
  return (
    <article class={`card fc-frame ${tone()}`} aria-labelledby="fc-frame-h">
      <header class="row fc-frame-header">
        <span class="badge" id="fc-frame-h">
          {typeLabels[props.card.type]}
        </span>
        <TagChips tags={props.card.tags} />
        <Show when={props.session.revealed()}>
          <strong class="fc-verdict" role="status">
            {verdict() === true ? "Correct" : verdict() === false ? "Incorrect" : "Self-graded"}
          </strong>
        </Show>
      </header>
      <Show
        when={props.session.revealed()}
        fallback={<Answering card={props.card} onAnswer={(r) => props.session.answer(r)} />}
      >
        <Revealed
          card={props.card}
          response={props.session.response()!}
          session={props.session}
          ctx={props.ctx}
        />
      </Show>
    </article>
  );
}

function Answering(props: { card: Card; onAnswer: (r: Response) => void }) {
  const [picked, setPicked] = createSignal<string[]>([]);
  const [blanks, setBlanks] = createSignal<string[]>(
    pieces(props.card.front)
      .slice(1)
      .map(() => ""),
  );
  const [text, setText] = createSignal("");
  const [num, setNum] = createSignal("");
  let first: HTMLInputElement | HTMLTextAreaElement | HTMLButtonElement | undefined;
  queueMicrotask(() => first?.focus());
  const ready = () => {
    switch (props.card.type) {
      case "multiple_choice":
        return picked().length > 0;
      case "fill_blank":
        return blanks().every((b) => b.trim() !== "");
      case "numeric":
        return num().trim() !== "" && Number.isFinite(Number(num()));
      default:
        return true;
    }
  };
  const submit = () => {
    if (!ready()) return;
    switch (props.card.type) {
      case "multiple_choice":
        return props.onAnswer({ kind: "choices", choiceIds: picked() });
      case "fill_blank":
        return props.onAnswer({ kind: "blanks", values: blanks() });
      case "free_text":
        return props.onAnswer({ kind: "text", value: text() });
      case "numeric":
        return props.onAnswer({ kind: "number", value: Number(num()) });
    }
  };
  const onlyEsc = () => props.card.type === "true_false" || props.card.type === "free_text";
  return (
    <form
      class="stack"
      onSubmit={(e) => {
        e.preventDefault();
        submit();
      }}
    >
      <Show
        when={props.card.type === "fill_blank"}
        fallback={<pre class="fc-front">{props.card.front}</pre>}
      >
        <p class="fc-front fc-sentence">
          <Index each={pieces(props.card.front)}>
            {(piece, i) => (
              <>
                {piece()}
                <Show when={i < blanks().length}>
                  <input
                    ref={(el) => i === 0 && (first = el)}
                    aria-label={`Blank ${i + 1}`}
                    class="fc-blank"
                    value={blanks()[i]}
                    onInput={(e) => {
                      const v = e.currentTarget.value;
                      setBlanks((b) => b.map((x, j) => (j === i ? v : x)));
                    }}
                  />
                </Show>
              </>
            )}
          </Index>
        </p>
      </Show>
      <Switch>
        <Match when={props.card.type === "true_false"}>
          <div class="row">
            <button
              type="button"
              class="button"
              ref={(el) => (first = el)}
              onClick={() => props.onAnswer({ kind: "bool", value: true })}
            >
              True
            </button>
            <button
              type="button"
              class="button"
              onClick={() => props.onAnswer({ kind: "bool", value: false })}
            >
              False
            </button>
          </div>
        </Match>
        <Match when={props.card.type === "multiple_choice"}>
          <fieldset class="stack fc-choices">
            <legend class="sr-only">Choices</legend>
            <For each={[...props.card.choices].sort((a, b) => a.position - b.position)}>
              {(c, i) => (
                <label class="choice">
                  <input
                    type="checkbox"
                    ref={(el) => i() === 0 && (first = el)}
                    checked={picked().includes(c.id)}
                    onChange={(e) =>
                      setPicked((p) =>
                        e.currentTarget.checked ? [...p, c.id] : p.filter((x) => x !== c.id),
                      )
                    }
                  />
                  {c.text}
                </label>
              )}
            </For>
          </fieldset>
        </Match>
        <Match when={props.card.type === "free_text"}>
          <label for="fc-text-answer">Your answer</label>
          <textarea
            id="fc-text-answer"
            ref={(el) => (first = el)}
            rows={3}
            placeholder="Type your answer"
            value={text()}
            onInput={(e) => setText(e.currentTarget.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter" && !e.shiftKey) {
                e.preventDefault();
                submit();
              }
            }}
          />
        </Match>
        <Match when={props.card.type === "numeric"}>
          <label for="fc-number-answer">Your answer</label>
          <input
            id="fc-number-answer"
            ref={(el) => (first = el)}
            type="number"
            step="any"
            value={num()}
            onInput={(e) => setNum(e.currentTarget.value)}
          />
        </Match>
      </Switch>
      <Show when={props.card.type !== "true_false"}>
        <div class="row">
          <button type="submit" class="button primary" disabled={!ready()}>
            Check answer
          </button>
          <Show when={props.card.type === "free_text"}>
            <button type="button" class="button" onClick={() => props.onAnswer({ kind: "self" })}>
              Show answer
            </button>
          </Show>
        </div>
      </Show>
      <p class="muted fc-hint">
        <Show when={!onlyEsc()}>
          <kbd>Enter</kbd> submit ·{" "}
        </Show>
        <kbd>Esc</kbd> exit
      </p>
    </form>
  );
}

function Revealed(props: {
  card: Card;
  response: Response;
  session: ReviewSession;
  ctx: ReviewCommandContext;
}) {
  const card = () => props.card;
  const r = () => props.response;
  const allowed = () => (card().fuzzyMatch ? card().fuzzyDistance : 0);
  const suggested = () => {
    const v = props.session.clientVerdict();
    return v === true ? 3 : v === false ? 1 : 0;
  };
  let region: HTMLDivElement | undefined;
  queueMicrotask(() => region?.focus());
  const regionRef = useCommandRegion("flashcards.review.answer", () => props.ctx);
  return (
    <div class="stack">
      <Show
        when={card().type === "fill_blank" && r().kind === "blanks"}
        fallback={<pre class="fc-front">{card().front}</pre>}
      >
        <p class="fc-front fc-sentence">
          <Index each={pieces(card().front)}>
            {(piece, i) => {
              const given = () => (r() as { values: string[] }).values[i] ?? "";
              const blank = () => card().blanks[i];
              const right = () =>
                blank() &&
                [blank()!.answer, ...blank()!.alternatives].some((a) =>
                  textMatches(a, given(), allowed()),
                );
              return (
                <>
                  {piece()}
                  <Show when={i < card().blanks.length}>
                    <Show
                      when={right()}
                      fallback={
                        <>
                          <s class="fc-wrong">{given().trim() || "—"}</s>{" "}
                          <span class="fc-expected">{blank()?.answer}</span>
                        </>
                      }
                    >
                      <u class="fc-right">{given()}</u>
                    </Show>
                  </Show>
                </>
              );
            }}
          </Index>
        </p>
      </Show>
      <Show
        when={card().type !== "fill_blank" || card().blanks.some((b) => b.alternatives.length > 0)}
      >
        <section class="fc-answer">
          <h3>Answer</h3>
          <Switch>
            <Match when={card().type === "true_false"}>
              <p>{card().boolAnswer ? "True" : "False"}</p>
            </Match>
            <Match when={card().type === "multiple_choice"}>
              <ul class="fc-choice-result">
                <For each={[...card().choices].sort((a, b) => a.position - b.position)}>
                  {(c) => {
                    const mine = () =>
                      r().kind === "choices" &&
                      (r() as { choiceIds: string[] }).choiceIds.includes(c.id);
                    return (
                      <li classList={{ "fc-wrong": mine() && !c.isCorrect }}>
                        <span aria-hidden="true">{c.isCorrect ? "✓" : "✗"}</span>
                        <span class="sr-only">
                          {c.isCorrect ? "Correct choice: " : "Wrong choice: "}
                        </span>
                        {c.text}
                        <Show when={mine()}>
                          <span class="badge">Your pick</span>
                        </Show>
                      </li>
                    );
                  }}
                </For>
              </ul>
            </Match>
            <Match when={card().type === "fill_blank"}>
              <ul>
                <For each={card().blanks}>
                  {(b) => (
                    <li>
                      {b.answer}
                      {b.alternatives.length
                        ? ` — also accepted: ${b.alternatives.join(", ")}`
                        : ""}
                    </li>
                  )}
                </For>
              </ul>
            </Match>
            <Match when={card().type === "free_text"}>
              <Show when={card().freeTextAnswers.length}>
                <p>{card().freeTextAnswers.join(" · ")}</p>
              </Show>
              <Show when={r().kind === "text"}>
                <p>You answered {(r() as { value: string }).value}</p>
              </Show>
            </Match>
            <Match when={card().type === "numeric"}>
              <p>
                {card().numericAnswer}
                {card().numericTolerance > 0 ? ` ± ${card().numericTolerance}` : ""}
              </p>
              <Show when={r().kind === "number"}>
                <p>You answered {(r() as { value: number }).value}</p>
              </Show>
            </Match>
          </Switch>
        </section>
      </Show>
      <Show when={card().back}>
        <pre class="fc-back">{card().back}</pre>
      </Show>
      <div
        class="row fc-ratings"
        role="group"
        aria-label="Rate your recall"
        tabindex="-1"
        ref={(el) => {
          region = el;
          regionRef(el);
        }}
      >
        <For each={ratingNames}>
          {(name, i) => (
            <button
              type="button"
              class="button"
              classList={{ primary: suggested() === i() + 1 }}
              aria-keyshortcuts={String(i() + 1)}
              disabled={props.session.sending()}
              onClick={() => void props.session.rate(i() + 1)}
            >
              {name}
              <Show when={suggested() === i() + 1}>
                <span class="sr-only"> (suggested)</span>
              </Show>
            </button>
          )}
        </For>
      </div>
      <Show when={props.session.sendError()}>
        <p class="form-error" role="alert">
          {props.session.sendError()}
        </p>
      </Show>
      <p class="muted fc-hint">
        <kbd>1</kbd>–<kbd>4</kbd> rate · <kbd>Esc</kbd> exit
      </p>
    </div>
  );
}
