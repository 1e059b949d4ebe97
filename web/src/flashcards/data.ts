import { createSignal } from "solid-js";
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
/**
 * Archive states shown before the service answers: card id to the `archivedAt` the change
 * will give it, dropped once the reloads settle or the change fails. Pages already loaded
 * (the database's pages are not reloaded by invalidation) keep the state the service
 * confirmed in `confirmedArchived`, so an archived card does not come back on drop.
 */
const [pendingArchived, setPendingArchived] = createSignal<ReadonlyMap<string, string | null>>(
  new Map(),
);
const [confirmedArchived, setConfirmedArchived] = createSignal<ReadonlyMap<string, string | null>>(
  new Map(),
);

function withArchived(cardId: string, archivedAt: string | null): () => void {
  setPendingArchived((m) => new Map(m).set(cardId, archivedAt));
  return () =>
    setPendingArchived((m) => {
      const n = new Map(m);
      n.delete(cardId);
      return n;
    });
}

function confirmArchived(cardId: string, archivedAt: string | null): void {
  setConfirmedArchived((m) => new Map(m).set(cardId, archivedAt));
}

/** A card with the archive state of a change on its way or confirmed since it loaded. */
export function withPendingArchive(card: Card): Card {
  for (const m of [pendingArchived(), confirmedArchived()])
    if (m.has(card.id)) return { ...card, archivedAt: m.get(card.id) ?? null };
  return card;
}

export const archiveCard = mutation(async (cardId: string) => {
  await cardsApi.archive({ path: { cardId } });
  confirmArchived(cardId, new Date().toISOString());
}, allKeys).optimistic((cardId) => withArchived(cardId, new Date().toISOString()));

export const restoreCard = mutation(async (cardId: string) => {
  await cardsApi.restore({ path: { cardId } });
  confirmArchived(cardId, null);
}, allKeys).optimistic((cardId) => withArchived(cardId, null));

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
