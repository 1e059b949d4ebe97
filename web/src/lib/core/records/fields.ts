import * as v from "valibot";
import { Temporal } from "temporal-polyfill";
import { atMostMessage, codePointLength, limits } from "./text";

/** Schemas for the field types every record shares, with the messages forms show. */

export const RecordId = v.pipe(v.string(), v.uuid());

const TIMESTAMP = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2})$/i;
export const Timestamp = v.pipe(v.string(), v.regex(TIMESTAMP));

export const DAY_MESSAGE = "That day doesn't exist: check the month and day.";

export function isRealDay(text: string): boolean {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(text)) return false;
  try {
    Temporal.PlainDate.from(text, { overflow: "reject" });
    return true;
  } catch {
    return false;
  }
}

export const CalendarDay = v.pipe(
  v.string(),
  v.regex(/^\d{4}-\d{2}-\d{2}$/, DAY_MESSAGE),
  v.check(isRealDay, DAY_MESSAGE),
);

function atMost(limit: number) {
  return v.check((s: string) => codePointLength(s) <= limit, atMostMessage(limit));
}

export const RecordName = v.pipe(
  v.string(),
  v.trim(),
  v.check((s: string) => s.length >= 1, "Required"),
  atMost(limits.shortName),
);

export const LongText = v.pipe(v.string(), atMost(limits.longText));

export const EMAIL_MESSAGE = "Enter a valid email address";
export const EmailAddress = v.pipe(
  v.string(),
  v.trim(),
  v.toLowerCase(),
  v.check((s: string) => codePointLength(s) <= 254, EMAIL_MESSAGE),
  v.email(EMAIL_MESSAGE),
);

export const WeekStartDay = v.pipe(v.number(), v.integer(), v.minValue(1), v.maxValue(7));

export const TimeZoneId = v.string();
export const TimeZoneField = v.pipe(
  v.string(),
  v.trim(),
  v.check((s: string) => s.length >= 1, "Choose a timezone"),
);

export const Position = v.pipe(v.number(), v.integer());

/** Any length limit of the form "at most N characters", counted in code points. */
export function limitedText(limit: number) {
  return v.pipe(v.string(), atMost(limit));
}

/** The first message of a failed parse, or undefined when the value passes. */
export function firstIssue<S extends v.GenericSchema>(
  schema: S,
  value: unknown,
): string | undefined {
  const result = v.safeParse(schema, value);
  return result.success ? undefined : result.issues[0].message;
}
