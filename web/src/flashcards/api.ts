import { typed } from "../lib/core/api/operations";
import type { Page } from "../lib/core/records/pages";
import type {
  Card,
  CardInput,
  CardTag,
  Response,
  ReviewAnswer,
  ReviewMode,
  StudyStats,
} from "./types";

/** The flashcards operations of the service API, with their request and answer types. */
export const cardsApi = {
  list: typed<never, Page<Card>>("GET /api/cards"),
  get: typed<never, Card>("GET /api/cards/{cardId}"),
  create: typed<CardInput, Card>("POST /api/cards"),
  update: typed<CardInput, Card>("PUT /api/cards/{cardId}"),
  remove: typed<never, unknown>("DELETE /api/cards/{cardId}"),
  archive: typed<never, unknown>("POST /api/cards/{cardId}/archive"),
  restore: typed<never, unknown>("POST /api/cards/{cardId}/restore"),
  review: typed<
    { mode: ReviewMode; rating: number; response: Response; durationMs: number; attemptId: string },
    ReviewAnswer
  >("POST /api/cards/{cardId}/reviews"),
  queue: typed<never, Card[]>("GET /api/review/queue"),
  stats: typed<never, StudyStats>("GET /api/flashcards/stats"),
};

export const cardTagsApi = {
  list: typed<never, Page<CardTag>>("GET /api/tags"),
  create: typed<{ name: string; color?: string }, CardTag>("POST /api/tags"),
  update: typed<{ name?: string; color?: string | null }, CardTag>("PATCH /api/tags/{tagId}"),
  remove: typed<never, unknown>("DELETE /api/tags/{tagId}"),
};
