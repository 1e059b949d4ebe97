import type { GoalSource, Measure, Period } from "./types";

/** Form defaults and the weight conversions of the goal form. */

export const LB_PER_KG = 2.2046226218;

/** Shown in pounds: round(kg × 2.2046226218, 2). */
export function kgToLb(kg: number): number {
  return Math.round(kg * LB_PER_KG * 100) / 100;
}

/** Typed pounds back to kg, with the fewest decimals (0–3) that show the typed value again, else 4. */
export function lbToKg(lb: number): number {
  const kg = lb / LB_PER_KG;
  for (let d = 0; d <= 3; d++) {
    const r = Number(kg.toFixed(d));
    if (kgToLb(r) === Math.round(lb * 100) / 100) return r;
  }
  return Number(kg.toFixed(4));
}

export function defaultMeasure(source: GoalSource, unitKind?: string): Measure {
  if (source !== "metric") return source === "nutrition" ? "sum" : "count";
  switch (unitKind) {
    case "weight":
    case "scalar":
    case "percent":
      return "last";
    case "likert":
      return "avg";
    default:
      return "sum";
  }
}

export function defaultPeriod(
  source: GoalSource,
  measure: Measure,
  unitKind?: string,
): Period | null {
  if (measure === "last") return null;
  if ((source === "metric" && unitKind === "duration") || measure === "avg" || source === "review")
    return "day";
  return "week";
}

/** The new-goal link: the non-empty prefill keys in their order. */
export function newGoalLink(
  prefill: Partial<
    Record<
      | "source"
      | "metricId"
      | "projectId"
      | "tagId"
      | "planId"
      | "exerciseId"
      | "measure"
      | "bound"
      | "period",
      string | null | undefined
    >
  >,
): string {
  const keys = [
    "source",
    "metricId",
    "projectId",
    "tagId",
    "planId",
    "exerciseId",
    "measure",
    "bound",
    "period",
  ] as const;
  const q = new URLSearchParams();
  for (const k of keys) {
    const v = prefill[k];
    if (v) q.set(k, v);
  }
  const s = q.toString();
  return s ? `/goals/create?${s}` : "/goals/create";
}
