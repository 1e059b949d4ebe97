import type { Goal, GoalWords } from "./types";

/** The wording inputs of a stored goal. */
export function wordsOf(g: Goal): GoalWords {
  return {
    source: g.source,
    measure: g.measure,
    targetMin: g.targetMin,
    targetMax: g.targetMax,
    period: g.period,
    periodEvery: g.periodEvery,
    metric: g.metric,
    project: g.project,
    tag: g.tag,
    plan: g.plan,
    exercise: g.exercise,
    rowMinWeightKg: g.rowMinWeightKg,
    rowMinReps: g.rowMinReps,
  };
}
