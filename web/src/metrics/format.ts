import { durationText } from "../lib/core/records/durations";
import type { DailyAgg, EntryValue, Unit, UnitKind } from "./types";

/** Unit kinds and their labels; likert units are built in only. */
export const unitKindLabels: Record<UnitKind, string> = {
  percent: "Percent",
  duration: "Duration",
  distance: "Distance",
  volume: "Volume",
  weight: "Weight",
  energy: "Energy",
  boolean: "Yes / no",
  scalar: "Count / other",
  likert: "Likert (disagree to agree)",
};

/** The base unit of each kind with one, as the custom-unit form names it. */
export const baseUnitOf: Partial<Record<UnitKind, string>> = {
  duration: "seconds",
  distance: "metres",
  volume: "millilitres",
  weight: "kilograms",
  energy: "kilocalories",
};

export const likertLabels = ["Strongly disagree", "Disagree", "Neutral", "Agree", "Strongly agree"];

export const dailyAggLabels: Record<DailyAgg, string> = {
  sum: "Add them up",
  avg: "Average",
  max: "Highest",
  last: "Latest",
  any: "Yes if any is yes",
};

export function dailyAggsFor(kind: UnitKind): DailyAgg[] {
  return kind === "boolean" ? ["any", "last"] : ["sum", "avg", "max", "last"];
}

export function defaultDailyAgg(kind: UnitKind): DailyAgg {
  if (kind === "duration" || kind === "distance" || kind === "volume" || kind === "energy")
    return "sum";
  if (kind === "boolean") return "any";
  if (kind === "likert") return "avg";
  return "last";
}

export function defaultSeveralPerDay(kind: UnitKind): boolean {
  return kind === "duration" || kind === "distance" || kind === "volume" || kind === "energy";
}

const grouped = new Intl.NumberFormat("en-US", { maximumFractionDigits: 2 });

/** At most 2 decimals with grouping. */
export function formatNumber(n: number): string {
  return grouped.format(Object.is(n, -0) ? 0 : n);
}

/** A value in the unit as every area shows it. */
export function formatValue(value: EntryValue | null | undefined, unit: Unit): string {
  if (value === null || value === undefined) return "—";
  if (typeof value === "boolean") return value ? "Yes" : "No";
  if (unit.kind === "boolean") return value ? "Yes" : "No";
  if (unit.kind === "duration") return durationText(value * unit.factor + unit.offset);
  if (unit.kind === "likert" && Number.isInteger(value) && value >= 0 && value <= 4)
    return likertLabels[value]!;
  const n = formatNumber(value);
  if (unit.symbol === "%") return `${n}%`;
  return unit.symbol ? `${n} ${unit.symbol}` : n;
}

/** "{name} ({symbol})" in pickers, the name alone without a symbol. */
export function unitLabel(unit: Pick<Unit, "name" | "symbol">): string {
  return unit.symbol ? `${unit.name} (${unit.symbol})` : unit.name;
}

/** The code of a custom unit: the name (else the symbol) as lower-case a–z0–9 words joined by "-". */
export function unitCode(name: string, symbol: string): string {
  const slug = (t: string) =>
    t
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, "-")
      .replace(/^-+|-+$/g, "")
      .slice(0, 20)
      .replace(/-+$/, "");
  return slug(name) || slug(symbol) || "unit";
}

/** The values a unit allows, in the unit. */
export function allowedValues(unit: Unit): { min?: number; max?: number } {
  if (unit.kind === "likert") return { min: 0, max: 4 };
  if (unit.kind === "scalar" || unit.kind === "boolean") return {};
  const zero = (0 - unit.offset) / unit.factor;
  if (unit.kind === "percent") return { min: zero, max: (1 - unit.offset) / unit.factor };
  return { min: zero };
}

/** The entry value's check, as the service makes it. */
export function checkEntryValue(value: number | undefined, unit: Unit): string | undefined {
  if (value === undefined || !Number.isFinite(value)) return "Enter a number";
  const { min, max } = allowedValues(unit);
  if (min !== undefined && value < min - 1e-9) return `At least ${formatNumber(min)}`;
  if (max !== undefined && value > max + 1e-9) return `At most ${formatNumber(max)}`;
  return undefined;
}
