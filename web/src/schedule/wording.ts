import { Temporal } from "temporal-polyfill";
import type { RuleFields } from "./types";

/** How a rule reads: "Every other Monday, 9:00 AM", "1st and last day of the month". */

const longDays = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"];
const shortDays = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"];

export function ordinal(n: number): string {
  const last2 = n % 100;
  if (last2 >= 11 && last2 <= 13) return `${n}th`;
  const suffix = ({ 1: "st", 2: "nd", 3: "rd" } as Record<number, string>)[n % 10] ?? "th";
  return `${n}${suffix}`;
}

/** "7:05 PM" from "19:05". */
export function time12(hhmm: string): string {
  const [h, m] = hhmm.slice(0, 5).split(":").map(Number);
  const hour = h % 12 === 0 ? 12 : h % 12;
  return `${hour}:${String(m).padStart(2, "0")} ${h < 12 ? "AM" : "PM"}`;
}

/** "Mon Jan 5" */
export function shortDay(text: string): string {
  return Temporal.PlainDate.from(text)
    .toLocaleString("en-US", { weekday: "short", month: "short", day: "numeric" })
    .replace(",", "");
}

function joinAnd(parts: string[]): string {
  if (parts.length <= 1) return parts.join("");
  return `${parts.slice(0, -1).join(", ")} and ${parts.at(-1)}`;
}

const uniqueSorted = (list: number[]) => [...new Set(list)].sort((a, b) => a - b);

export function ruleWording(rule: RuleFields): string {
  const n = Math.max(1, rule.interval);
  switch (rule.freq) {
    case "once":
      return `Once, ${shortDay(rule.startsOn)}`;
    case "day":
      return n === 1 ? "Every day" : `Every ${n} days`;
    case "week": {
      const days = uniqueSorted(rule.byWeekday).filter((d) => d >= 1 && d <= 7);
      const names = days.map((d) => shortDays[d - 1]).join(", ");
      if (n === 1) {
        if (days.length === 7) return "Every day";
        if (days.join() === "1,2,3,4,5") return "Weekdays";
        if (days.join() === "6,7") return "Weekends";
        if (days.length === 1) return `Every ${longDays[days[0] - 1]}`;
        return names;
      }
      if (days.length === 1)
        return n === 2
          ? `Every other ${longDays[days[0] - 1]}`
          : `Every ${ordinal(n)} ${longDays[days[0] - 1]}`;
      const prefix = n === 2 ? "Every other week" : `Every ${n} weeks`;
      return days.length ? `${prefix}: ${names}` : prefix;
    }
    case "month": {
      const parts = uniqueSorted(rule.byMonthday.filter((d) => d > 0)).map(ordinal);
      if (rule.byMonthday.includes(-1)) parts.push("last day");
      const text = joinAnd(parts);
      const head = text.charAt(0).toUpperCase() + text.slice(1);
      const tail =
        n === 1
          ? " of the month"
          : n === 2
            ? " of every other month"
            : ` of every ${ordinal(n)} month`;
      return head + tail;
    }
  }
}

export function wordingWithTime(rule: RuleFields, timeOfDay: string | null | undefined): string {
  const base = ruleWording(rule);
  return timeOfDay ? `${base}, ${time12(timeOfDay)}` : base;
}

/** "Next: Mon, Jan 5 · Mon, Jan 19" or "No upcoming dates yet." */
export function previewText(dates: string[]): string {
  if (dates.length === 0) return "No upcoming dates yet.";
  return (
    "Next: " +
    dates
      .map((d) =>
        Temporal.PlainDate.from(d).toLocaleString("en-US", {
          weekday: "short",
          month: "short",
          day: "numeric",
        }),
      )
      .join(" · ")
  );
}
