import { Temporal } from "temporal-polyfill";

/** An instant as the local date-time field shows it ("YYYY-MM-DDTHH:MM") in the zone. */
export function localInput(instant: string | null, timeZone: string): string {
  if (!instant) return "";
  return Temporal.Instant.from(instant)
    .toZonedDateTimeISO(timeZone)
    .toPlainDateTime()
    .toString({ smallestUnit: "minute" });
}

/** The instant of a local date-time field: null when empty, undefined when unreadable. */
export function instantOfInput(value: string, timeZone: string): string | null | undefined {
  if (!value.trim()) return null;
  try {
    const dt = Temporal.PlainDateTime.from(value.trim());
    return dt
      .toZonedDateTime(timeZone, { disambiguation: "compatible" })
      .toInstant()
      .toString({ fractionalSecondDigits: 3 });
  } catch {
    return undefined;
  }
}

/** A record time for the card page, in the account zone. */
export function shownTime(instant: string, timeZone: string): string {
  return Temporal.Instant.from(instant).toZonedDateTimeISO(timeZone).toLocaleString("en-US", {
    dateStyle: "medium",
    timeStyle: "short",
  });
}
