/** The flashcards records as the service sends them. */

export type CardType = "true_false" | "multiple_choice" | "fill_blank" | "free_text" | "numeric";

export const cardTypes: readonly CardType[] = [
  "true_false",
  "multiple_choice",
  "fill_blank",
  "free_text",
  "numeric",
];

export const typeLabels: Record<CardType, string> = {
  true_false: "True/False",
  multiple_choice: "Choice",
  fill_blank: "Blank",
  free_text: "Text",
  numeric: "Number",
};

export interface Choice {
  id: string;
  text: string;
  isCorrect: boolean;
  position: number;
}

export interface Blank {
  position: number;
  answer: string;
  alternatives: string[];
}

export interface CardTag {
  id: string;
  name: string;
  color: string | null;
  createdAt: string;
  updatedAt: string;
  cardCount?: number;
}

export interface Card {
  id: string;
  type: CardType;
  front: string;
  back: string;
  boolAnswer: boolean | null;
  numericAnswer: number | null;
  numericTolerance: number;
  freeTextAnswers: string[];
  fuzzyMatch: boolean;
  fuzzyDistance: number;
  choices: Choice[];
  blanks: Blank[];
  tags: CardTag[];
  archivedAt: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface CardInput {
  type: CardType;
  front: string;
  back: string;
  tags: string[];
  boolAnswer?: boolean;
  choices?: { text: string; isCorrect: boolean }[];
  blanks?: { answer: string; alternatives: string[] }[];
  freeTextAnswers?: string[];
  numericAnswer?: number;
  numericTolerance?: number;
  fuzzyMatch?: boolean;
  fuzzyDistance?: number;
}

export type ReviewMode = "scheduled" | "grind";

export type Response =
  | { kind: "bool"; value: boolean }
  | { kind: "choices"; choiceIds: string[] }
  | { kind: "blanks"; values: string[] }
  | { kind: "text"; value: string }
  | { kind: "number"; value: number }
  | { kind: "self" };

export interface Review {
  id: string;
  cardId: string;
  mode: ReviewMode;
  rating: number;
  correct: boolean | null;
  durationMs: number | null;
  reviewedAt: string;
}

export interface ReviewAnswer {
  review: Review;
  correct: boolean | null;
}

export interface StudyStats {
  cardsTotal: number;
  cardsArchived: number;
  cardsByType: Record<CardType, number>;
  dueNow: number;
  newCards: number;
  reviewsTotal: number;
  reviewsToday: number;
  reviews7d: number;
  reviews30d: number;
  correct30d: number;
  attempts30d: number;
  accuracy30d: number | null;
  grindReviews30d: number;
  perDay: { date: string; reviews: number; correct: number }[];
  tags: { tagId: string; name: string; cards: number; due: number }[];
}
