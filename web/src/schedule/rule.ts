import { Temporal } from "temporal-polyfill";
import type { RuleFields } from "./types";

/**
 * The recurrence rule on plain calendar days. `fallsOn` looks only at the asked day (a closed
 * form, the same as the service's), so previews and the calendar agree with its occurrences.
 */

const day = (text: string) => Temporal.PlainDate.from(text);

function weekStartOf(d: Temporal.PlainDate, weekStart: number): Temporal.PlainDate {
  return d.subtract({ days: (d.dayOfWeek - weekStart + 7) % 7 });
}

function periods(rule: RuleFields, d: Temporal.PlainDate, weekStart: number): number {
  const start = day(rule.startsOn);
  switch (rule.freq) {
    case "once":
      return Temporal.PlainDate.compare(d, start) === 0 ? 0 : -1;
    case "day":
      return start.until(d, { largestUnit: "days" }).days;
    case "week": {
      const span = weekStartOf(start, weekStart).until(weekStartOf(d, weekStart), {
        largestUnit: "days",
      }).days;
      return span >= 0 ? Math.floor(span / 7) : -1;
    }
    case "month":
      return d.year * 12 + d.month - (start.year * 12 + start.month);
  }
}

/** Does the rule give this day? `weekStart` is used only when the rule carries none. */
export function fallsOn(rule: RuleFields, dayText: string, weekStart = 1): boolean {
  if (dayText < rule.startsOn) return false;
  if (rule.endsOn && dayText > rule.endsOn) return false;
  const d = day(dayText);
  const n = periods(rule, d, rule.weekStartDay ?? weekStart);
  if (n < 0 || n % Math.max(1, rule.interval) !== 0) return false;
  switch (rule.freq) {
    case "once":
      return dayText === rule.startsOn;
    case "day":
      return true;
    case "week":
      return rule.byWeekday.includes(d.dayOfWeek);
    case "month":
      return (
        rule.byMonthday.includes(d.day) ||
        (rule.byMonthday.includes(-1) && d.add({ days: 1 }).day === 1)
      );
  }
}

/** Days scanned for next dates, counted from `from`: about five years. */
export const NEXT_DATES_SCAN = 1830;

/** Up to `count` days from `from` on that the rule gives. */
export function nextDates(rule: RuleFields, count: number, from: string, weekStart = 1): string[] {
  if (rule.freq === "once") return rule.startsOn >= from ? [rule.startsOn] : [];
  const out: string[] = [];
  let d = day(from);
  for (let i = 0; i < NEXT_DATES_SCAN && out.length < count; i++, d = d.add({ days: 1 })) {
    const text = d.toString();
    if (rule.endsOn && text > rule.endsOn) break;
    if (fallsOn(rule, text, weekStart)) out.push(text);
  }
  return out;
}
