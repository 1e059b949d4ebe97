import { createRoot } from "solid-js";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiRequestError } from "../../src/lib/core/api/errors";
import { createReviewSession, type SessionDeps } from "../../src/flashcards/review/session";
import type { Card, StudyStats } from "../../src/flashcards/types";

const card = (id: string, change: Partial<Card> = {}): Card => ({
  id,
  type: "true_false",
  front: id,
  back: "",
  boolAnswer: true,
  numericAnswer: null,
  numericTolerance: 0,
  freeTextAnswers: [],
  fuzzyMatch: false,
  fuzzyDistance: 1,
  choices: [],
  blanks: [],
  tags: [],
  archivedAt: null,
  createdAt: "",
  updatedAt: "",
  ...change,
});

function setUp(queue: Card[], send?: SessionDeps["sendReview"]) {
  const sent: { cardId: string; body: Parameters<SessionDeps["sendReview"]>[1] }[] = [];
  let ids = 0;
  const deps: SessionDeps = {
    loadQueue: async () => queue,
    sendReview: async (cardId, body) => {
      sent.push({ cardId, body });
      if (send) return send(cardId, body);
      const c = queue.find((x) => x.id === cardId)!;
      const correct =
        c.type === "free_text"
          ? null
          : body.response.kind === "bool" && body.response.value === c.boolAnswer;
      return {
        review: {
          id: "r",
          cardId,
          mode: body.mode,
          rating: body.rating,
          correct,
          durationMs: body.durationMs,
          reviewedAt: "",
        },
        correct,
      };
    },
    loadStats: async () => ({ dueNow: 2 }) as StudyStats,
    now: () => Date.now(),
    newId: () => `attempt-${++ids}`,
  };
  return { session: createRoot(() => createReviewSession(deps)), sent };
}

describe("a review session", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("sends one review when 3 is pressed twice, with the time the card was shown", async () => {
    const { session, sent } = setUp([card("a"), card("b")]);
    await session.load(undefined);
    vi.advanceTimersByTime(1500);
    session.answer({ kind: "bool", value: true });
    expect(session.clientVerdict()).toBe(true);
    const first = session.rate(3);
    const second = session.rate(3);
    await Promise.all([first, second]);
    expect(sent).toHaveLength(1);
    expect(sent[0].body).toMatchObject({
      mode: "scheduled",
      rating: 3,
      durationMs: 1500,
      attemptId: "attempt-1",
    });
    expect(session.index()).toBe(1);
  });

  it("retries a failed send with the same attempt id, and a new card takes a new one", async () => {
    let fail = true;
    const { session, sent } = setUp([card("a"), card("b")], async (cardId, body) => {
      if (fail) {
        fail = false;
        throw new ApiRequestError({ status: 503, code: "unavailable", message: "Busy" });
      }
      return {
        review: {
          id: "r",
          cardId,
          mode: body.mode,
          rating: body.rating,
          correct: true,
          durationMs: 0,
          reviewedAt: "",
        },
        correct: true,
      };
    });
    await session.load(undefined);
    session.answer({ kind: "bool", value: true });
    await session.rate(3);
    expect(session.sendError()).toMatch(/^Could not save the rating: /);
    expect(session.index()).toBe(0);
    await session.rate(4);
    expect(session.index()).toBe(1);
    session.answer({ kind: "bool", value: true });
    await session.rate(3);
    expect(sent.map((s) => s.body.attemptId)).toEqual(["attempt-1", "attempt-1", "attempt-2"]);
  });

  it("keeps the queue when Grind is switched on mid-session and sends the next reviews as grind", async () => {
    const { session, sent } = setUp([card("a"), card("b")]);
    await session.load(undefined);
    session.answer({ kind: "bool", value: true });
    await session.rate(3);
    session.setGrind(true);
    expect(session.cards().map((c) => c.id)).toEqual(["a", "b"]);
    session.answer({ kind: "bool", value: false });
    await session.rate(1);
    expect(sent.map((s) => s.body.mode)).toEqual(["scheduled", "grind"]);
  });

  it("counts accuracy over reviews with a verdict; all self-graded gives none", async () => {
    const texts = Array.from({ length: 10 }, (_, i) =>
      card(`t${i}`, { type: "free_text", boolAnswer: null }),
    );
    const { session } = setUp(texts);
    await session.load(undefined);
    for (let i = 0; i < 10; i++) {
      session.answer({ kind: "self" });
      expect(session.clientVerdict()).toBeNull();
      await session.rate(3);
    }
    await vi.runAllTimersAsync();
    expect(session.state()).toBe("done");
    expect(session.summary()).toEqual({
      reviewed: 10,
      accuracy: null,
      correct: 0,
      stillDue: 2,
      statsError: false,
    });
  });

  it("drops the answer of an older load", async () => {
    let resolveFirst: (c: Card[]) => void = () => {};
    const queues = [new Promise<Card[]>((r) => (resolveFirst = r)), Promise.resolve([card("new")])];
    const session = createRoot(() =>
      createReviewSession({
        loadQueue: () => queues.shift()!,
        sendReview: vi.fn(),
        loadStats: vi.fn(),
      }),
    );
    const first = session.load("old");
    await session.load("new");
    resolveFirst([card("old")]);
    await first;
    expect(session.cards().map((c) => c.id)).toEqual(["new"]);
  });
});
