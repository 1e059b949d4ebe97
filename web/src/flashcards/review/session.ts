import { batch, createSignal } from "solid-js";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { verdict } from "../grading";
import type { Card, Response, ReviewAnswer, ReviewMode, StudyStats } from "../types";

/**
 * One review session: the queue (numbered loads, an older answer dropped), the card being
 * answered, its verdict, the attempt tracker (a failed send's attempt id is reused by the next
 * try of the same card; a send in progress ignores further ratings), and the summary.
 */

export interface SessionDeps {
  loadQueue: (tagId: string | undefined, grind: boolean) => Promise<Card[]>;
  sendReview: (
    cardId: string,
    body: {
      mode: ReviewMode;
      rating: number;
      response: Response;
      durationMs: number;
      attemptId: string;
    },
  ) => Promise<ReviewAnswer>;
  loadStats: () => Promise<StudyStats>;
  now?: () => number;
  newId?: () => string;
}

export type SessionState = "loading" | "empty" | "error" | "session" | "done";

export interface Summary {
  reviewed: number;
  /** Over reviews with a verdict; null when none had one. */
  accuracy: number | null;
  correct: number;
  stillDue: number;
  statsError: boolean;
}

export function createReviewSession(deps: SessionDeps) {
  const now = deps.now ?? (() => performance.now());
  const newId = deps.newId ?? (() => crypto.randomUUID());
  const [state, setState] = createSignal<SessionState>("loading");
  const [loadError, setLoadError] = createSignal<string>();
  const [cards, setCards] = createSignal<Card[]>([]);
  const [index, setIndex] = createSignal(0);
  const [attempted, setAttempted] = createSignal(0);
  const [graded, setGraded] = createSignal(0);
  const [correct, setCorrect] = createSignal(0);
  const [response, setResponse] = createSignal<Response>();
  const [sending, setSending] = createSignal(false);
  const [sendError, setSendError] = createSignal<string>();
  const [summary, setSummary] = createSignal<Summary>();
  let grind = false;
  let shownAt = now();
  let loadNumber = 0;
  let loads = 0;
  let tracker: { cardId: string; attemptId: string; failed: boolean } | undefined;

  const current = () => cards()[index()];
  const revealed = () => response() !== undefined;
  const clientVerdict = () => {
    const c = current();
    const r = response();
    return c && r ? verdict(c, r) : undefined;
  };

  const showCard = () => {
    setResponse(undefined);
    setSendError(undefined);
    shownAt = now();
  };

  async function load(tagId: string | undefined) {
    const mine = ++loadNumber;
    if (loads++ > 0) {
      batch(() => {
        setCards([]);
        setIndex(0);
        setAttempted(0);
        setGraded(0);
        setCorrect(0);
        setSummary(undefined);
      });
    }
    tracker = undefined;
    setState("loading");
    try {
      const queue = await deps.loadQueue(tagId, grind);
      if (mine !== loadNumber) return;
      batch(() => {
        setCards(queue);
        setIndex(0);
        setState(queue.length ? "session" : "empty");
      });
      showCard();
    } catch (e) {
      if (mine !== loadNumber || isQuiet(e)) return;
      setLoadError(displayMessage(e));
      setState("error");
    }
  }

  function answer(r: Response) {
    if (!current() || revealed()) return;
    setResponse(r);
  }

  async function finish() {
    setState("done");
    const base = {
      reviewed: attempted(),
      accuracy: graded() ? correct() / graded() : null,
      correct: correct(),
    };
    try {
      const stats = await deps.loadStats();
      setSummary({ ...base, stillDue: stats.dueNow ?? 0, statsError: false });
    } catch {
      setSummary({ ...base, stillDue: 0, statsError: true });
    }
  }

  async function rate(rating: number) {
    const card = current();
    const r = response();
    if (!card || !r || sending()) return;
    if (!tracker || tracker.cardId !== card.id || !tracker.failed) {
      tracker = { cardId: card.id, attemptId: newId(), failed: false };
    }
    const attempt = tracker;
    setSending(true);
    setSendError(undefined);
    try {
      const answerOf = await deps.sendReview(card.id, {
        mode: grind ? "grind" : "scheduled",
        rating,
        response: r,
        durationMs: Math.round(now() - shownAt),
        attemptId: attempt.attemptId,
      });
      tracker = undefined;
      batch(() => {
        setAttempted((n) => n + 1);
        if (answerOf.correct !== null) setGraded((n) => n + 1);
        if (answerOf.correct === true) setCorrect((n) => n + 1);
        setIndex((i) => i + 1);
      });
      if (index() >= cards().length) void finish();
      else showCard();
    } catch (e) {
      attempt.failed = true;
      if (!isQuiet(e)) setSendError(`Could not save the rating: ${displayMessage(e)}`);
    } finally {
      setSending(false);
    }
  }

  return {
    state,
    loadError,
    cards,
    index,
    current,
    response,
    revealed,
    clientVerdict,
    sending,
    sendError,
    summary,
    load,
    answer,
    rate,
    setGrind: (on: boolean) => {
      grind = on;
    },
  };
}

export type ReviewSession = ReturnType<typeof createReviewSession>;
