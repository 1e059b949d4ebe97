import type { Card, Response } from "./types";

/**
 * The verdict on an answer, by the same rules as the service (one table of cases,
 * testdata/card-grading.json, drives both sides' tests): true or false, or null when the card
 * is self-graded. Texts are trimmed, lower-cased and their white-space runs collapsed; a
 * candidate matches when the length difference and the Levenshtein distance (over code points)
 * are within `fuzzyDistance` (near matches on) or 0.
 */

const space = /[\s\uFEFF\u00A0]+/gu;

export function normaliseAnswer(text: string): string {
  return text.trim().toLowerCase().replace(space, " ");
}

export function levenshtein(a: readonly string[], b: readonly string[]): number {
  const row = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    let diagonal = row[0];
    row[0] = i;
    for (let j = 1; j <= b.length; j++) {
      const above = row[j];
      row[j] = Math.min(row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] === b[j - 1] ? 0 : 1));
      diagonal = above;
    }
  }
  return row[b.length];
}

export function textMatches(expected: string, given: string, allowed: number): boolean {
  const a = [...normaliseAnswer(expected)];
  const b = [...normaliseAnswer(given)];
  if (Math.abs(a.length - b.length) > allowed) return false;
  return levenshtein(a, b) <= allowed;
}

/** The product's number rule: the difference is compared rounded to nine decimals. */
export function withinTolerance(answer: number, tolerance: number, given: number): boolean {
  return Math.round(Math.abs(given - answer) * 1e9) / 1e9 <= tolerance;
}

type Gradable = Pick<
  Card,
  | "type"
  | "boolAnswer"
  | "numericAnswer"
  | "numericTolerance"
  | "freeTextAnswers"
  | "fuzzyMatch"
  | "fuzzyDistance"
> & {
  choices: Pick<Card["choices"][number], "id" | "isCorrect">[];
  blanks: Pick<Card["blanks"][number], "answer" | "alternatives">[];
};

export function verdict(card: Gradable, response: Response): boolean | null {
  const allowed = card.fuzzyMatch ? card.fuzzyDistance : 0;
  switch (card.type) {
    case "true_false":
      return (
        response.kind === "bool" && card.boolAnswer !== null && response.value === card.boolAnswer
      );
    case "multiple_choice": {
      if (response.kind !== "choices") return false;
      const correct = new Set(card.choices.filter((c) => c.isCorrect).map((c) => c.id));
      const chosen = new Set(response.choiceIds);
      return (
        correct.size > 0 &&
        chosen.size === correct.size &&
        [...chosen].every((id) => correct.has(id))
      );
    }
    case "fill_blank":
      if (response.kind !== "blanks" || response.values.length < card.blanks.length) return false;
      return card.blanks.every((b, i) =>
        [b.answer, ...b.alternatives].some((a) => textMatches(a, response.values[i], allowed)),
      );
    case "free_text":
      if (card.freeTextAnswers.length === 0 || response.kind === "self") return null;
      if (response.kind !== "text") return false;
      return card.freeTextAnswers.some((a) => textMatches(a, response.value, allowed));
    case "numeric":
      if (card.numericAnswer === null || card.numericAnswer === undefined) return null;
      if (response.kind !== "number") return false;
      return withinTolerance(card.numericAnswer, card.numericTolerance, response.value);
  }
}
