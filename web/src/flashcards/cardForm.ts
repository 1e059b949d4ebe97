import * as v from "valibot";
import type { Card, CardInput, CardType } from "./types";

/**
 * The card form's draft, its checks (the service's rules and messages) and the body it sends.
 * A draft keeps the answers typed for every type; the body carries only the chosen type's.
 */

export interface ChoiceRow {
  text: string;
  isCorrect: boolean;
}

export interface BlankRow {
  answer: string;
  alternatives: string;
}

export interface CardDraft extends Record<string, unknown> {
  type: CardType;
  front: string;
  back: string;
  tags: string[];
  boolAnswer: boolean;
  choices: ChoiceRow[];
  blanks: BlankRow[];
  freeTextAnswers: string;
  numericAnswer: string;
  numericTolerance: string;
  fuzzyMatch: boolean;
  fuzzyDistance: string;
  /** Not a field: where the answer section's errors show. */
  answer: string;
}

export const TEXT_MAX = 10000;

export function emptyDraft(): CardDraft {
  return {
    type: "true_false",
    front: "",
    back: "",
    tags: [],
    boolAnswer: true,
    choices: [
      { text: "", isCorrect: true },
      { text: "", isCorrect: false },
    ],
    blanks: [],
    freeTextAnswers: "",
    numericAnswer: "",
    numericTolerance: "",
    fuzzyMatch: false,
    fuzzyDistance: "1",
    answer: "",
  };
}

export function draftOf(card: Card): CardDraft {
  const d = emptyDraft();
  return {
    ...d,
    type: card.type,
    front: card.front,
    back: card.back,
    tags: card.tags.map((t) => t.name),
    boolAnswer: card.boolAnswer ?? true,
    choices:
      card.type === "multiple_choice"
        ? card.choices.map((c) => ({ text: c.text, isCorrect: c.isCorrect }))
        : d.choices,
    blanks: card.blanks.map((b) => ({ answer: b.answer, alternatives: b.alternatives.join(", ") })),
    freeTextAnswers: card.freeTextAnswers.join("\n"),
    numericAnswer: card.numericAnswer === null ? "" : String(card.numericAnswer),
    numericTolerance: card.numericTolerance ? String(card.numericTolerance) : "",
    fuzzyMatch: card.fuzzyMatch,
    fuzzyDistance: String(card.fuzzyDistance),
  };
}

/** The blanks a front holds: the pieces between runs of two or more underscores, less one. */
export function blankCount(front: string): number {
  return front.split(/_{2,}/).length - 1;
}

/** The rows the answer section shows for the front's blanks, keeping what was typed. */
export function blankRows(front: string, rows: readonly BlankRow[]): BlankRow[] {
  return Array.from(
    { length: blankCount(front) },
    (_, i) => rows[i] ?? { answer: "", alternatives: "" },
  );
}

export function splitAlternatives(text: string): string[] {
  return text
    .split(",")
    .map((s) => s.trim())
    .filter((s) => s !== "");
}

function numberOf(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const n = Number(text.trim());
  return Number.isFinite(n) ? n : undefined;
}

const codePoints = (s: string) => [...s].length;

const frontSchema = v.pipe(
  v.string(),
  v.trim(),
  v.minLength(1, "Required"),
  v.check((s) => codePoints(s) <= TEXT_MAX, `Must be at most ${TEXT_MAX} characters`),
);
const backSchema = v.pipe(
  v.string(),
  v.check((s) => codePoints(s) <= TEXT_MAX, `Must be at most ${TEXT_MAX} characters`),
);
const tagSchema = v.pipe(
  v.string(),
  v.trim(),
  v.minLength(1, "Required"),
  v.check((s) => codePoints(s) <= 50, "Must be at most 50 characters"),
);
const distanceSchema = v.pipe(
  v.string(),
  v.transform((s) => Number(s)),
  v.integer("Between 1 and 5"),
  v.minValue(1, "Between 1 and 5"),
  v.maxValue(5, "Between 1 and 5"),
);

function issue(schema: v.GenericSchema, value: unknown): string | undefined {
  const r = v.safeParse(schema, value);
  return r.success ? undefined : r.issues[0].message;
}

export type DraftErrors = Partial<Record<keyof CardDraft & string, string | undefined>>;

export function validateDraft(d: CardDraft): DraftErrors {
  const errors: DraftErrors = {
    front: issue(frontSchema, d.front),
    back: issue(backSchema, d.back),
    tags: d.tags.map((t) => issue(tagSchema, t)).find(Boolean),
  };
  if (d.type === "multiple_choice") {
    const rows = d.choices.filter((c) => c.text.trim() !== "");
    if (rows.length < 2) errors.answer = "Add at least 2 choices.";
    else if (!rows.some((c) => c.isCorrect)) errors.answer = "Mark at least one choice correct.";
  } else if (d.type === "fill_blank") {
    const rows = blankRows(d.front, d.blanks);
    if (rows.length === 0) {
      errors.answer = "Type two underscores (__) in the front where the blank goes.";
    } else {
      const missing = rows.findIndex((b) => b.answer.trim() === "");
      if (missing >= 0) errors.answer = `Blank ${missing + 1} needs an answer.`;
    }
  } else if (d.type === "numeric") {
    if (numberOf(d.numericAnswer) === undefined)
      errors.numericAnswer = "Numeric cards need an answer.";
    const tolerance = numberOf(d.numericTolerance);
    if (tolerance !== undefined && tolerance < 0) errors.numericTolerance = "At least 0";
  }
  if ((d.type === "fill_blank" || d.type === "free_text") && d.fuzzyMatch) {
    errors.fuzzyDistance = issue(distanceSchema, d.fuzzyDistance);
  }
  return errors;
}

/** The create or update body: the shared fields, then the chosen type's answers only. */
export function buildBody(d: CardDraft): CardInput {
  const seen = new Set<string>();
  const tags = d.tags
    .map((t) => t.trim())
    .filter((t) => t !== "" && !seen.has(t.toLowerCase()) && seen.add(t.toLowerCase()));
  const body: CardInput = { type: d.type, front: d.front.trim(), back: d.back, tags };
  const fuzzy = () => {
    body.fuzzyMatch = d.fuzzyMatch;
    if (d.fuzzyMatch) body.fuzzyDistance = Number(d.fuzzyDistance);
  };
  switch (d.type) {
    case "true_false":
      body.boolAnswer = d.boolAnswer;
      break;
    case "multiple_choice":
      body.choices = d.choices
        .filter((c) => c.text.trim() !== "")
        .map((c) => ({ text: c.text.trim(), isCorrect: c.isCorrect }));
      break;
    case "fill_blank":
      body.blanks = blankRows(d.front, d.blanks).map((b) => ({
        answer: b.answer.trim(),
        alternatives: splitAlternatives(b.alternatives),
      }));
      fuzzy();
      break;
    case "free_text":
      body.freeTextAnswers = d.freeTextAnswers
        .split("\n")
        .map((s) => s.trim())
        .filter((s) => s !== "");
      fuzzy();
      break;
    case "numeric":
      body.numericAnswer = numberOf(d.numericAnswer);
      body.numericTolerance = numberOf(d.numericTolerance) ?? 0;
      break;
  }
  return body;
}
