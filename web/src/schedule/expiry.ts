import type { Schedule } from "./types";

/**
 * A schedule is expired when it is a one-off whose day (its moved day, when moved) is before
 * today, unless it is a task still awaiting resolution, or when it ended before today.
 */
export function isExpired(
  s: Pick<Schedule, "freq" | "startsOn" | "endsOn" | "awaitingResolution" | "movedTo">,
  today: string,
): boolean {
  if (s.endsOn && s.endsOn < today) return true;
  if (s.freq !== "once") return false;
  const on = s.movedTo ?? s.startsOn;
  return on < today && !s.awaitingResolution;
}
