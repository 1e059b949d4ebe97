import { Temporal } from "temporal-polyfill";

/**
 * The "When" of a new entry from the query: a valid `date` with `time` (HH:MM, else 12:00) is
 * used when it lies before now; today with a time not yet past is today at the current time;
 * a future date is ignored (now, not prefilled). Answers the local date-time text
 * ("YYYY-MM-DDTHH:MM") and whether it was prefilled.
 */
export function logPrefill(
  now: Temporal.ZonedDateTime,
  date: string | undefined,
  time: string | undefined,
): { when: string; prefilled: boolean } {
  const nowText = now.toPlainDateTime().toString({ smallestUnit: "minute" });
  if (!date || !/^\d{4}-\d{2}-\d{2}$/.test(date)) return { when: nowText, prefilled: false };
  let day: Temporal.PlainDate;
  try {
    day = Temporal.PlainDate.from(date, { overflow: "reject" });
  } catch {
    return { when: nowText, prefilled: false };
  }
  const m = time && /^(\d{2}):(\d{2})$/.exec(time);
  const t =
    m && Number(m[1]) < 24 && Number(m[2]) < 60
      ? new Temporal.PlainTime(Number(m[1]), Number(m[2]))
      : new Temporal.PlainTime(12, 0);
  const candidate = day.toPlainDateTime(t);
  if (Temporal.PlainDateTime.compare(candidate, now.toPlainDateTime()) < 0)
    return { when: candidate.toString({ smallestUnit: "minute" }), prefilled: true };
  return { when: nowText, prefilled: Temporal.PlainDate.compare(day, now.toPlainDate()) === 0 };
}
