import { durationText } from "../lib/core/records/durations";
import { formatNumber, formatValue } from "../metrics/format";
import type { Unit } from "../metrics/types";
import type { GoalSource, GoalStatus, GoalWords, Measure, Period } from "./types";

/** Every wording of a goal: measures, amounts, targets, rules, subjects, names and status lines. */

export const sourceLabels: Record<GoalSource, string> = {
  metric: "A metric",
  review: "Flashcard reviews",
  workout: "Workouts",
  exercise: "An exercise",
  nutrition: "What you eat",
};

export function measuresFor(source: GoalSource, unitKind?: string): Measure[] {
  if (source === "metric")
    return unitKind === "boolean" ? ["sum", "count"] : ["last", "sum", "avg", "max", "count"];
  if (source === "review" || source === "workout") return ["count", "duration"];
  if (source === "exercise") return ["count", "max"];
  return ["sum"];
}

export function measureLabel(source: GoalSource, measure: Measure): string {
  if (source === "metric")
    return (
      (
        {
          last: "Latest value",
          sum: "Total",
          avg: "Average",
          max: "Highest",
          count: "Number of entries",
        } as Record<string, string>
      )[measure] ?? measure
    );
  if (source === "review") return measure === "duration" ? "Time reviewing" : "Cards reviewed";
  if (source === "workout") return measure === "duration" ? "Workout time" : "Workouts";
  if (source === "exercise") return measure === "max" ? "Heaviest weight" : "Qualifying sets";
  return "Total eaten";
}

function countWords(w: GoalWords): [string, string] | undefined {
  if (w.measure === "duration") return undefined;
  if (w.source === "metric") {
    if (w.measure === "count") return ["entry", "entries"];
    if (w.metric?.unit.kind === "boolean") return ["time", "times"];
    return undefined;
  }
  if (w.measure !== "count") return undefined;
  if (w.source === "review") return ["card", "cards"];
  if (w.source === "workout") return ["workout", "workouts"];
  if (w.source === "exercise") return ["set", "sets"];
  return undefined;
}

const isDuration = (w: GoalWords) =>
  w.measure === "duration" || (w.source === "metric" && w.metric?.unit.kind === "duration");

function suffix(w: GoalWords): string {
  if (w.source === "exercise") return " kg";
  if (w.source === "nutrition") return w.nutrient?.unit ? ` ${w.nutrient.unit}` : "";
  const symbol = w.metric?.unit.symbol ?? "";
  if (symbol === "%") return "%";
  return symbol ? ` ${symbol}` : "";
}

function fullUnit(u: GoalWords["metric"]): Unit {
  return { id: "", accountId: null, code: "", name: "", offset: 0, ...u!.unit } as Unit;
}

/** An amount as the goal shows it ("3 workouts", "1 h 30 min", "70 kg"). */
export function formatAmount(w: GoalWords, v: number): string {
  const c = countWords(w);
  if (c) return `${formatNumber(v)} ${v === 1 ? c[0] : c[1]}`;
  if (w.measure === "duration") return durationText(v);
  if (w.source === "metric" && w.metric) return formatValue(v, fullUnit(w.metric));
  return formatNumber(v) + suffix(w);
}

function rangeText(w: GoalWords, a: number, b: number): string {
  const c = countWords(w);
  if (c) return `${formatNumber(a)}–${formatNumber(b)} ${c[1]}`;
  if (isDuration(w) || (w.source === "metric" && w.metric?.unit.kind === "likert"))
    return `${formatAmount(w, a)}–${formatAmount(w, b)}`;
  return `${formatNumber(a)}–${formatNumber(b)}${suffix(w)}`;
}

const has = (n: number | null | undefined): n is number => typeof n === "number";
const lowerFirst = (s: string) => (s ? s[0]!.toLowerCase() + s.slice(1) : s);

export function targetText(w: GoalWords): string {
  if (has(w.targetMin) && has(w.targetMax))
    return `Between ${rangeText(w, w.targetMin, w.targetMax)}`;
  if (has(w.targetMin)) return `At least ${formatAmount(w, w.targetMin)}`;
  if (has(w.targetMax)) return `At most ${formatAmount(w, w.targetMax)}`;
  return "";
}

export function ruleText(w: GoalWords): string {
  const target = targetText(w);
  const every = w.periodEvery ?? 1;
  if (w.period) {
    if (every > 1) return `Every ${every} ${w.period}s: ${lowerFirst(target)}`;
    if (w.measure === "count" && has(w.targetMin) && !has(w.targetMax))
      return `${formatAmount(w, w.targetMin)} per ${w.period}`;
    return `${target} per ${w.period}`;
  }
  return w.measure === "count" || w.measure === "sum" ? `${target} in total` : target;
}

export function subjectText(w: GoalWords): string {
  switch (w.source) {
    case "nutrition":
      return w.nutrient?.name ?? "What you eat";
    case "metric":
      return `${w.metric?.name ?? "A metric"}${w.project ? ` on ${w.project.name}` : ""} · ${measureLabel(w.source, w.measure).toLowerCase()}`;
    case "review":
      return w.tag ? `Flashcards tagged “${w.tag.name}”` : "Flashcard reviews";
    case "workout":
      return w.plan ? `Workouts from ${w.plan.name}` : "Workouts";
    case "exercise": {
      const name = w.exercise?.name ?? "An exercise";
      if (w.measure === "count" && (has(w.rowMinWeightKg) || has(w.rowMinReps))) {
        const parts = [
          has(w.rowMinWeightKg) ? `≥ ${formatNumber(w.rowMinWeightKg)} kg` : "",
          has(w.rowMinReps) ? `≥ ${w.rowMinReps} reps` : "",
        ].filter(Boolean);
        return `${name} sets ${parts.join(", ")}`;
      }
      return name;
    }
  }
}

/** The subject up to its " · ", ": ", then the rule with only its first letter lower-cased. */
export function defaultName(w: GoalWords): string {
  const subject = subjectText(w).split(" · ")[0]!;
  return `${subject}: ${lowerFirst(ruleText(w))}`;
}

export function statusLabel(status: GoalStatus, period: Period | null): string {
  if (status.state === "upcoming") return "Upcoming";
  if (status.state === "ended") return "Ended";
  if (period) return status.met ? `Hit this ${period}` : `Not yet this ${period}`;
  if (status.state === "met") return "Met";
  if (status.state === "missed") return "Missed";
  return status.met ? "On track" : "Behind";
}

/** "—"; "{value} of {min}", "{value} of {min}–{max}" for a range, "{value} limit {max}". */
export function valueText(w: GoalWords, value: number | null): string {
  if (value === null) return "—";
  const v = formatAmount(w, value);
  if (has(w.targetMin) && has(w.targetMax))
    return `${v} of ${rangeText(w, w.targetMin, w.targetMax)}`;
  if (has(w.targetMin)) return `${v} of ${formatAmount(w, w.targetMin)}`;
  if (has(w.targetMax)) return `${v} limit ${formatAmount(w, w.targetMax)}`;
  return v;
}

export function streakText(
  status: GoalStatus,
  period: Period | null,
  every: number,
): string | undefined {
  if (!period || status.streak <= 0) return undefined;
  return every > 1
    ? `${status.streak} ${every}-${period} streak`
    : `${status.streak} ${period} streak`;
}

export function hitsText(status: GoalStatus, period: Period | null): string | undefined {
  if (!period) return undefined;
  return `${status.hits} of ${status.buckets} ${period}${status.buckets === 1 ? "" : "s"} hit`;
}

export function daysLeftText(daysLeft: number | null): string | undefined {
  if (daysLeft === null) return undefined;
  if (daysLeft <= 0) return "Ends today";
  return daysLeft === 1 ? "1 day left" : `${daysLeft} days left`;
}

/** "On pace for {value}" for periodic at-least sum, count and duration goals. */
export function paceText(w: GoalWords, status: GoalStatus, share: number): string | undefined {
  if (!w.period || !has(w.targetMin) || has(w.targetMax)) return undefined;
  if (!["sum", "count", "duration"].includes(w.measure)) return undefined;
  if (status.state !== "active" || share <= 0 || share >= 1) return undefined;
  const value = status.value ?? 0;
  return `On pace for ${formatAmount(w, Math.round((value / share) * 100) / 100)}`;
}
