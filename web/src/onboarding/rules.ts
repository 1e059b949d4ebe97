import type { Answers, Question, StarterItem, Step } from "./types";

/** The answers that skip setup: every area's "nothing, thanks". Unknown ids are ignored. */
export const skipAnswers: Answers = {
  trackers: [],
  reflections: [],
  split: "none",
  flashcards: false,
  lose_weight: false,
  learn_language: false,
};

/** "imperial" where the language tag's region is US, LR or MM; otherwise "metric". */
export function unitsFor(language: string): "metric" | "imperial" | undefined {
  let region: string | undefined;
  try {
    region = new Intl.Locale(language).region;
  } catch {
    return undefined;
  }
  return region && ["US", "LR", "MM"].includes(region.toUpperCase()) ? "imperial" : "metric";
}

/**
 * The starting answers: every non-null default, `name` from the stored name (the e-mail
 * address, cut to 80 characters, only when there is none), and `units` from the language.
 */
export function initialAnswers(
  steps: readonly Step[],
  account: { name?: string; email: string },
  language: string | undefined,
): Answers {
  const answers: Answers = {};
  for (const step of steps)
    for (const q of step.questions)
      if (q.default !== null && q.default !== undefined) answers[q.id] = q.default;
  const stored = account.name?.trim();
  answers.name = stored ? stored : [...account.email].slice(0, 80).join("");
  if ("units" in answers && language) {
    const units = unitsFor(language);
    if (units) answers.units = units;
  }
  return answers;
}

/** "<id>" holds when that answer is true; "<id>=<v>" when it equals v; "<id>!=<v>" when not. */
export function conditionHolds(condition: string, answers: Answers): boolean {
  const text = (v: unknown) => (v === undefined || v === null ? undefined : String(v));
  const ne = condition.indexOf("!=");
  if (ne >= 0) return text(answers[condition.slice(0, ne)]) !== condition.slice(ne + 2);
  const eq = condition.indexOf("=");
  if (eq >= 0) return text(answers[condition.slice(0, eq)]) === condition.slice(eq + 1);
  return answers[condition] === true;
}

export function shownQuestions(step: Step, answers: Answers): Question[] {
  return step.questions.filter((q) => !q.requires || conditionHolds(q.requires, answers));
}

/** Numbers need a finite number, texts non-blank text, single choices a value; others pass. */
export function isAnswered(q: Question, value: unknown): boolean {
  switch (q.kind) {
    case "number":
      return typeof value === "number" && Number.isFinite(value);
    case "text":
      return typeof value === "string" && value.trim() !== "";
    case "single":
      return typeof value === "string" && value !== "";
    default:
      return true;
  }
}

export function canContinue(step: Step, answers: Answers): boolean {
  return shownQuestions(step, answers).every((q) => isAnswered(q, answers[q.id]));
}

/** The screen's title: a lone question's own, else the step's. */
export function stepTitle(step: Step): string {
  return step.questions.length === 1 ? step.questions[0].title : step.title;
}

export function unitLabel(q: Question, answers: Answers): string | undefined {
  if (q.unit === "weight") return answers.units === "imperial" ? "lb" : "kg";
  return undefined;
}

/** The review's groups, in their order. */
export const itemGroups: readonly { kind: string; label: string }[] = [
  { kind: "project", label: "Projects" },
  { kind: "note", label: "Notes" },
  { kind: "metric", label: "Metrics" },
  { kind: "plan", label: "Workout plans" },
  { kind: "flashcards", label: "Flashcards" },
  { kind: "goal", label: "Goals" },
  { kind: "schedule", label: "Schedule" },
];

export function groupItems(items: readonly StarterItem[]) {
  return itemGroups
    .map((g) => ({ ...g, items: items.filter((i) => i.kind === g.kind) }))
    .filter((g) => g.items.length > 0);
}

/** The final screen's sentence. */
export function doneSummary(created: number, skipped: number): string {
  return skipped > 0
    ? `${created} added. ${skipped} you already had were left alone.`
    : `${created} things are ready.`;
}
