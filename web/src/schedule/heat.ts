import { isBlocking, isStruck, isTimed, type CalendarEvent } from "./events";
import { lengthText } from "./guidance";

/** Heat cells of the quarter and year views: how full each day is. */
export interface DayHeat {
  count: number;
  minutes: number;
  shade: number;
  strong: boolean;
}

export function dayHeat(events: CalendarEvent[]): DayHeat {
  const count = events.filter((e) => !isStruck(e)).length;
  const minutes = events
    .filter((e) => isTimed(e) && isBlocking(e))
    .reduce((n, e) => n + Math.round((e.end - e.start) / 60000), 0);
  const shade = count === 0 ? 0 : 0.06 + Math.min(1, minutes / 480) * 0.84;
  return { count, minutes, shade, strong: shade > 0.5 };
}

/** "Nothing planned" or "3 events, 1 h 30 min taken", with the conflicts that count. */
export function monthSummary(count: number, minutes: number, conflicts: number): string {
  if (count === 0) return "Nothing planned";
  const taken = Math.round(minutes / 15) * 15;
  let text = `${count} event${count === 1 ? "" : "s"}, ${lengthText(taken)} taken`;
  if (conflicts) text += `, ${conflicts} conflict${conflicts === 1 ? "" : "s"}`;
  return text;
}
