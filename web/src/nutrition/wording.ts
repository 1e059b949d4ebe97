import type { Meal } from "./types";
import type { Nutrients } from "./nutrients";

const whole = new Intl.NumberFormat("en-US", { maximumFractionDigits: 0 });
const upTo2 = new Intl.NumberFormat("en-US", { maximumFractionDigits: 2 });

/** "{n} kcal" with no decimals. */
export function kcalText(n: number): string {
  return `${whole.format(n)} kcal`;
}

/** "{n} {unit}": no decimals, one between 0 and 1. */
export function amountText(n: number, unit: string): string {
  const text = n > 0 && n < 1 ? (Math.round(n * 10) / 10).toString() : whole.format(n);
  return unit ? `${text} ${unit}` : text;
}

export function servingsText(n: number): string {
  return `${upTo2.format(n)} ${n === 1 ? "serving" : "servings"}`;
}

/** "{kcal} · {protein} g protein · {carbs} g carbs · {fat} g fat". */
export function summaryText(n: Nutrients): string {
  return `${kcalText(n.kcal)} · ${amountText(n.proteinG, "g")} protein · ${amountText(n.carbsG, "g")} carbs · ${amountText(n.fatG, "g")} fat`;
}

/**
 * The calorie split in whole percent by largest remainder: each share at
 * least 0 and the three adding up to 100; nothing when there are no calories.
 */
export function calorieSplit(
  n: Pick<Nutrients, "proteinG" | "carbsG" | "fatG">,
): { protein: number; carbs: number; fat: number } | undefined {
  const parts = [n.proteinG * 4, n.carbsG * 4, n.fatG * 9].map((x) => Math.max(0, x));
  const sum = parts[0]! + parts[1]! + parts[2]!;
  if (!(sum > 0)) return undefined;
  const exact = parts.map((p) => (p * 100) / sum);
  const shares = exact.map((x) => Math.floor(x));
  let left = 100 - shares.reduce((a, b) => a + b, 0);
  const order = exact
    .map((x, i) => ({ i, rest: x - Math.floor(x) }))
    .sort((a, b) => b.rest - a.rest || a.i - b.i);
  for (const { i } of order) {
    if (left <= 0) break;
    shares[i]! += 1;
    left -= 1;
  }
  return { protein: shares[0]!, carbs: shares[1]!, fat: shares[2]! };
}

/** The meal chosen by the time of day ("HH:MM"). */
export function defaultMeal(meals: Meal[], now: string): Meal | undefined {
  const minutes = (t: string) => Number(t.slice(0, 2)) * 60 + Number(t.slice(3, 5));
  const timed = meals
    .filter((m) => m.defaultTime)
    .sort((a, b) => minutes(a.defaultTime!) - minutes(b.defaultTime!));
  let chosen: Meal | undefined;
  for (const m of timed) if (minutes(m.defaultTime!) - 60 <= minutes(now)) chosen = m;
  return chosen ?? timed[0] ?? meals[0];
}

/** "{min}–{max} {unit}", "Up to {max}" or "At least {min}". */
export function targetText(t: { min: number | null; max: number | null; unit: string }): string {
  const u = t.unit === "kcal" ? " kcal" : ` ${t.unit}`;
  if (t.min != null && t.max != null) return `${whole.format(t.min)}–${whole.format(t.max)}${u}`;
  if (t.max != null) return `Up to ${whole.format(t.max)}${u}`;
  return `At least ${whole.format(t.min ?? 0)}${u}`;
}

/** "{excess} over", "{shortfall} to go", "Reached" or "{room} left". */
export function targetState(t: {
  consumed: number;
  min: number | null;
  max: number | null;
  unit: string;
}): string {
  if (t.max != null && t.consumed > t.max) return `${amountText(t.consumed - t.max, t.unit)} over`;
  if (t.min != null && t.consumed < t.min) return `${amountText(t.min - t.consumed, t.unit)} to go`;
  if (t.max == null) return "Reached";
  return `${amountText(t.max - t.consumed, t.unit)} left`;
}

export interface EstimateInput {
  weightKg: number | undefined;
  heightCm: number | undefined;
  age: number | undefined;
  sex: "female" | "male";
  activity: number;
  aim: number;
}

/**
 * The rough daily estimate (Mifflin–St Jeor × activity × aim, to the nearest
 * 50 kcal; protein 1.6 g per kg to the nearest 5), or nothing for inputs
 * outside 30–300 kg, 120–230 cm and 18–120 years.
 */
export function estimate(i: EstimateInput): { kcal: number; proteinG: number } | undefined {
  const { weightKg: w, heightCm: h, age: a } = i;
  if (w == null || h == null || a == null) return undefined;
  if (!(w >= 30 && w <= 300 && h >= 120 && h <= 230 && a >= 18 && a <= 120)) return undefined;
  const rest = 10 * w + 6.25 * h - 5 * a + (i.sex === "male" ? 5 : -161);
  const kcal = Math.round((rest * i.activity * i.aim) / 50) * 50;
  if (!(kcal > 0)) return undefined;
  return { kcal, proteinG: Math.round((w * 1.6) / 5) * 5 };
}
