import { orUndefinedIfNotFound } from "../lib/core/api/errors";
import { mutation, query } from "../lib/core/cache";
import { cardTagsApi, cardsApi } from "./api";
import type { Card, CardInput, Response, ReviewMode } from "./types";

/** The flashcards area's query keys, cached queries and mutations. */

export const keys = {
  stats: "flashcards:stats",
  cards: "flashcards:cards",
  tags: "flashcards:tags",
  queue: "flashcards:queue",
  cardDetail: "flashcards:card-detail",
} as const;

/** Every card or tag change makes all five stale. */
const allKeys = Object.values(keys);

/** A review also moves goals and the schedule's study entries. */
export const reviewKeys = [
  keys.queue,
  keys.stats,
  "goals:list",
  "goals:goal",
  "goals:series",
  "schedule:occurrences",
  "schedule:today",
];

export const CARD_PAGE = 50;

export interface CardFilter {
  tagId?: string;
  q?: string;
  includeArchived: boolean;
}

export const cardPage = query(
  (filter: CardFilter, cursor?: string) =>
    cardsApi.list({
      query: {
        tagId: filter.tagId || undefined,
        q: filter.q || undefined,
        includeArchived: filter.includeArchived || undefined,
        cursor,
        limit: CARD_PAGE,
      },
    }),
  keys.cards,
);

export const cardById = query(
  (cardId: string) => orUndefinedIfNotFound(cardsApi.get({ path: { cardId } })),
  keys.cardDetail,
);

export const tagPage = query(
  (q: string | undefined, cursor: string | undefined, limit: number) =>
    cardTagsApi.list({ query: { q: q || undefined, cursor, limit } }),
  keys.tags,
);

export const studyStats = query(() => cardsApi.stats(), keys.stats);

/** Not cached: a session takes its queue once and keeps it. */
export function loadQueue(tagId: string | undefined, grind: boolean): Promise<Card[]> {
  return cardsApi.queue({
    query: { tagId: tagId || undefined, mode: grind ? "grind" : undefined },
  });
}

export const createCard = mutation((body: CardInput) => cardsApi.create({ body }), allKeys);
export const updateCard = mutation(
  (cardId: string, body: CardInput) => cardsApi.update({ path: { cardId }, body }),
  allKeys,
);
export const deleteCard = mutation(
  (cardId: string) => cardsApi.remove({ path: { cardId } }),
  allKeys,
);
export const archiveCard = mutation(
  (cardId: string) => cardsApi.archive({ path: { cardId } }),
  allKeys,
);
export const restoreCard = mutation(
  (cardId: string) => cardsApi.restore({ path: { cardId } }),
  allKeys,
);

export const createTag = mutation(
  (name: string, color?: string) => cardTagsApi.create({ body: { name, color } }),
  allKeys,
);
export const updateTag = mutation(
  (tagId: string, change: { name?: string; color?: string | null }) =>
    cardTagsApi.update({ path: { tagId }, body: change }),
  allKeys,
);
export const deleteTag = mutation(
  (tagId: string) => cardTagsApi.remove({ path: { tagId } }),
  allKeys,
);

export const submitReview = mutation(
  (
    cardId: string,
    body: {
      mode: ReviewMode;
      rating: number;
      response: Response;
      durationMs: number;
      attemptId: string;
    },
  ) => cardsApi.review({ path: { cardId }, body }),
  reviewKeys,
);
