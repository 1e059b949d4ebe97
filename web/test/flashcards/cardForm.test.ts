import { describe, expect, it } from "vitest";
import {
  blankCount,
  buildBody,
  emptyDraft,
  validateDraft,
  type CardDraft,
} from "../../src/flashcards/cardForm";

const draft = (change: Partial<CardDraft>): CardDraft => ({ ...emptyDraft(), ...change });

describe("the card body", () => {
  it("counts a run of three underscores as one blank, and runs of two and four as two", () => {
    expect(blankCount("The capital is ___.")).toBe(1);
    expect(blankCount("__ and ____")).toBe(2);
    expect(blankCount("snake_case")).toBe(0);
  });

  it("splits alternatives at commas, trimmed, empties dropped, case kept", () => {
    const body = buildBody(
      draft({
        type: "fill_blank",
        front: "a __",
        blanks: [{ answer: " Paris ", alternatives: "Word,   , word " }],
      }),
    );
    expect(body.blanks).toEqual([{ answer: "Paris", alternatives: ["Word", "word"] }]);
  });

  it("sends fuzzyMatch false and no distance with near matches off", () => {
    const body = buildBody(
      draft({
        type: "free_text",
        front: "q",
        freeTextAnswers: " a \n\n b",
        fuzzyMatch: false,
        fuzzyDistance: "3",
      }),
    );
    expect(body).toEqual({
      type: "free_text",
      front: "q",
      back: "",
      tags: [],
      freeTextAnswers: ["a", "b"],
      fuzzyMatch: false,
    });
    expect(
      buildBody(draft({ type: "free_text", front: "q", fuzzyMatch: true, fuzzyDistance: "3" }))
        .fuzzyDistance,
    ).toBe(3);
  });

  it("keeps the answers typed for other types out of the body", () => {
    const d = draft({
      type: "numeric",
      front: "  n ",
      numericAnswer: "10",
      boolAnswer: false,
      freeTextAnswers: "x",
      tags: ["A", "a", " b "],
    });
    expect(buildBody(d)).toEqual({
      type: "numeric",
      front: "n",
      back: "",
      tags: ["A", "b"],
      numericAnswer: 10,
      numericTolerance: 0,
    });
  });

  it("sends two choices for three rows with one empty", () => {
    const d = draft({
      type: "multiple_choice",
      front: "q",
      choices: [
        { text: " a ", isCorrect: true },
        { text: "  ", isCorrect: true },
        { text: "b", isCorrect: false },
      ],
    });
    expect(buildBody(d).choices).toEqual([
      { text: "a", isCorrect: true },
      { text: "b", isCorrect: false },
    ]);
  });
});

describe("the card checks", () => {
  const cases: [Partial<CardDraft>, string, string][] = [
    [{ front: "  " }, "front", "Required"],
    [
      {
        type: "multiple_choice",
        front: "q",
        choices: [
          { text: "a", isCorrect: true },
          { text: "", isCorrect: false },
        ],
      },
      "answer",
      "Add at least 2 choices.",
    ],
    [
      {
        type: "multiple_choice",
        front: "q",
        choices: [
          { text: "a", isCorrect: false },
          { text: "b", isCorrect: false },
        ],
      },
      "answer",
      "Mark at least one choice correct.",
    ],
    [
      { type: "fill_blank", front: "none" },
      "answer",
      "Type two underscores (__) in the front where the blank goes.",
    ],
    [
      { type: "fill_blank", front: "__ and __", blanks: [{ answer: "x", alternatives: "" }] },
      "answer",
      "Blank 2 needs an answer.",
    ],
    [
      { type: "free_text", front: "q", fuzzyMatch: true, fuzzyDistance: "6" },
      "fuzzyDistance",
      "Between 1 and 5",
    ],
    [{ type: "numeric", front: "q" }, "numericAnswer", "Numeric cards need an answer."],
    [
      { type: "numeric", front: "q", numericAnswer: "1", numericTolerance: "-1" },
      "numericTolerance",
      "At least 0",
    ],
  ];
  for (const [change, field, message] of cases) {
    it(`${field}: ${message}`, () => expect(validateDraft(draft(change))[field]).toBe(message));
  }
});
