import { describe, expect, it } from "vitest";
import table from "../../../testdata/card-grading.json";
import { verdict } from "../../src/flashcards/grading";
import type { Response } from "../../src/flashcards/types";

describe("the shared grading table", () => {
  for (const c of table.cases) {
    it(c.name, () => {
      const card = {
        boolAnswer: null,
        numericAnswer: null,
        numericTolerance: 0,
        freeTextAnswers: [],
        fuzzyMatch: false,
        fuzzyDistance: 1,
        choices: [],
        blanks: [],
        ...c.card,
      } as Parameters<typeof verdict>[0];
      expect(verdict(card, c.response as Response)).toBe(c.correct);
    });
  }
});
