import { expect, test } from "vitest";
import {
  canContinue,
  conditionHolds,
  doneSummary,
  groupItems,
  initialAnswers,
  stepTitle,
  unitLabel,
  unitsFor,
} from "../../src/onboarding/rules";
import type { Step } from "../../src/onboarding/types";

const steps: Step[] = [
  {
    title: "About you",
    description: "",
    questions: [
      { id: "name", kind: "text", title: "Name", description: "", default: null },
      { id: "units", kind: "single", title: "Units", description: "", default: "metric" },
    ],
  },
  {
    title: "Body",
    description: "",
    questions: [
      {
        id: "lose_weight",
        kind: "boolean",
        title: "Lose weight?",
        description: "",
        default: false,
      },
      {
        id: "target",
        kind: "number",
        title: "Target",
        description: "",
        default: null,
        requires: "lose_weight",
        unit: "weight",
      },
      { id: "split", kind: "single", title: "Split", description: "", default: "none" },
      {
        id: "days",
        kind: "number",
        title: "Days",
        description: "",
        default: null,
        requires: "split!=none",
      },
    ],
  },
];

test.each([
  ["en-US", "imperial"],
  ["en-Latn-US", "imperial"],
  ["my-MM", "imperial"],
  ["en-GB", "metric"],
  ["en", "metric"],
  ["sr-Latn", "metric"],
  ["not a tag!", undefined],
])("units for %s", (language, units) => expect(unitsFor(language)).toBe(units));

test("start: defaults, the stored name over the e-mail, units from the region", () => {
  expect(initialAnswers(steps, { name: "Ada", email: "ada@example.com" }, "en-Latn-US")).toEqual({
    name: "Ada",
    units: "imperial",
    lose_weight: false,
    split: "none",
  });
  const long = `${"a".repeat(90)}@example.com`;
  expect(initialAnswers(steps, { name: " ", email: long }, undefined).name).toBe("a".repeat(80));
});

test.each([
  ["lose_weight", { lose_weight: true }, true],
  ["lose_weight", { lose_weight: "true" }, false],
  ["split=ppl", { split: "ppl" }, true],
  ["split=ppl", { split: "none" }, false],
  ["split!=none", { split: "ppl" }, true],
  ["split!=none", { split: "none" }, false],
  ["split!=none", {}, true],
])("requires %s with %j", (condition, answers, holds) =>
  expect(conditionHolds(condition, answers)).toBe(holds),
);

test("Continue needs every shown question answered; hidden ones do not count", () => {
  expect(canContinue(steps[0], { name: "Ada", units: "metric" })).toBe(true);
  expect(canContinue(steps[0], { name: "  ", units: "metric" })).toBe(false);
  expect(canContinue(steps[0], { name: "Ada" })).toBe(false);
  expect(canContinue(steps[1], { lose_weight: false, split: "none" })).toBe(true);
  expect(canContinue(steps[1], { lose_weight: true, split: "none" })).toBe(false);
  expect(canContinue(steps[1], { lose_weight: true, target: 70, split: "none" })).toBe(true);
  expect(canContinue(steps[1], { lose_weight: true, target: Number.NaN, split: "none" })).toBe(
    false,
  );
  expect(canContinue(steps[1], { split: "ppl" })).toBe(false);
});

test("titles, units, groups and the final sentence", () => {
  expect(stepTitle(steps[0])).toBe("About you");
  expect(stepTitle({ ...steps[0], questions: [steps[0].questions[0]] })).toBe("Name");
  expect(unitLabel(steps[1].questions[1], { units: "imperial" })).toBe("lb");
  expect(unitLabel(steps[1].questions[1], { units: "metric" })).toBe("kg");
  const groups = groupItems([
    { kind: "goal", name: "G" },
    { kind: "project", name: "P" },
    { kind: "note", name: "N1" },
    { kind: "note", name: "N2" },
    { kind: "unknown", name: "U" },
  ]);
  expect(groups.map((g) => `${g.label} (${g.items.length})`)).toEqual([
    "Projects (1)",
    "Notes (2)",
    "Goals (1)",
  ]);
  expect(doneSummary(3, 0)).toBe("3 things are ready.");
  expect(doneSummary(1, 2)).toBe("1 added. 2 you already had were left alone.");
});
