import type { Portion } from "./types";

export interface UnitChoice {
  value: string;
  label: string;
}

/** The amount units after the food's portions, with grams per unit. */
export const UNITS: { value: string; label: string; grams?: number; ml?: number }[] = [
  { value: "g", label: "g", grams: 1 },
  { value: "kg", label: "kg", grams: 1000 },
  { value: "oz", label: "oz", grams: 28.3495 },
  { value: "lb", label: "lb", grams: 453.592 },
  { value: "ml", label: "ml", ml: 1 },
  { value: "l", label: "l", ml: 1000 },
  { value: "tsp", label: "tsp", ml: 4.92892 },
  { value: "tbsp", label: "tbsp", ml: 14.7868 },
  { value: "cup", label: "cup", ml: 236.588 },
  { value: "floz", label: "fl oz", ml: 29.5735 },
  { value: "piece", label: "whole" },
];

/** The "Unit" choices: the food's portions first, then the table. */
export function unitChoices(portions: Portion[]): UnitChoice[] {
  return [
    ...portions.map((p) => ({
      value: `portion:${p.id}`,
      label: `${p.label} (${round(p.grams, 2)} g)`,
    })),
    ...UNITS.map((u) => ({ value: u.value, label: u.label })),
  ];
}

/** A choice as sent: `portion:{id}` is `unit: "portion"` with the id. */
export function unitOfChoice(value: string): { unit: string; portionId: string | null } {
  return value.startsWith("portion:")
    ? { unit: "portion", portionId: value.slice("portion:".length) }
    : { unit: value, portionId: null };
}

/** The grams of an amount, or undefined when they can't be known. */
export function gramsOf(
  amount: number,
  choice: string,
  portions: Portion[],
  densityGPerMl: number | null,
): number | undefined {
  if (!(amount > 0)) return undefined;
  const { unit, portionId } = unitOfChoice(choice);
  if (unit === "portion") {
    const p = portions.find((x) => x.id === portionId);
    return p ? amount * p.grams : undefined;
  }
  const u = UNITS.find((x) => x.value === unit);
  if (!u) return undefined;
  if (u.grams) return amount * u.grams;
  if (u.ml && densityGPerMl) return amount * u.ml * densityGPerMl;
  return undefined;
}

/** Label numbers for `forGrams` g as per 100 g. */
export function per100gFromLabel(value: number, forGrams: number): number {
  return (value * 100) / forGrams;
}

export function round(n: number, digits: number): number {
  const f = 10 ** digits;
  return Math.round(n * f) / f;
}
