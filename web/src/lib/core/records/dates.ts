import { Temporal } from "temporal-polyfill";

/** Calendar arithmetic on plain dates, never on instants, so days never drift across DST. */

export function deviceTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    return "UTC";
  }
}

/** The first day of the week in the browser's locale (ISO numbering); 7 when it does not say. */
export function localeWeekStart(locale?: string): number {
  try {
    const loc = new Intl.Locale(locale ?? navigator.language) as Intl.Locale & {
      getWeekInfo?: () => { firstDay: number };
      weekInfo?: { firstDay: number };
    };
    const info = loc.getWeekInfo?.() ?? loc.weekInfo;
    const first = info?.firstDay;
    return typeof first === "number" && first >= 1 && first <= 7 ? first : 7;
  } catch {
    return 7;
  }
}

export function isWeekStartDay(value: unknown): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= 1 && value <= 7;
}

export function today(timeZone: string): Temporal.PlainDate {
  return Temporal.Now.plainDateISO(timeZone);
}

export function dayOfInstant(instant: string, timeZone: string): Temporal.PlainDate {
  return Temporal.Instant.from(instant).toZonedDateTimeISO(timeZone).toPlainDate();
}

export function instantOf(
  day: Temporal.PlainDate,
  hour: number,
  minute: number,
  timeZone: string,
): string {
  const zdt = day.toZonedDateTime({ timeZone, plainTime: new Temporal.PlainTime(hour, minute) });
  return zdt.toInstant().toString({ fractionalSecondDigits: 3 });
}

export function firstDayOfWeek(day: Temporal.PlainDate, weekStart: number): Temporal.PlainDate {
  return day.subtract({ days: (day.dayOfWeek - weekStart + 7) % 7 });
}

/** "UTC", every zone the runtime knows and the account's zone, once each, sorted. */
export function timeZoneChoices(current?: string | null): string[] {
  let known: string[] = [];
  try {
    known =
      (Intl as unknown as { supportedValuesOf?: (k: string) => string[] }).supportedValuesOf?.(
        "timeZone",
      ) ?? [];
  } catch {
    known = [];
  }
  const all = new Set(["UTC", ...known]);
  if (current) all.add(current);
  return [...all].sort((a, b) => a.localeCompare(b));
}

function medium(day: Temporal.PlainDate): string {
  return day.toLocaleString(undefined, { dateStyle: "medium" });
}

/** "between A and B", "since A", "until A", or nothing. */
export function dateRangeText(from?: Temporal.PlainDate, to?: Temporal.PlainDate): string {
  if (from && to) return `between ${medium(from)} and ${medium(to)}`;
  if (from) return `since ${medium(from)}`;
  if (to) return `until ${medium(to)}`;
  return "";
}

export const weekdayNames = [
  "Monday",
  "Tuesday",
  "Wednesday",
  "Thursday",
  "Friday",
  "Saturday",
  "Sunday",
];
