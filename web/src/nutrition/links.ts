import { Temporal } from "temporal-polyfill";

/** A `date` kept from a query only when it reads YYYY-MM-DD. */
export function dayParam(value: unknown): string | undefined {
  if (typeof value !== "string" || !/^\d{4}-\d{2}-\d{2}$/.test(value)) return undefined;
  try {
    return Temporal.PlainDate.from(value).toString();
  } catch {
    return undefined;
  }
}

/** The day page: `/nutrition`, or with `?date=` for a day other than today. */
export function dayLink(day: string, today: string): string {
  return day === today ? "/nutrition" : `/nutrition?date=${day}`;
}

export function addDay(day: string, n: number): string {
  return Temporal.PlainDate.from(day).add({ days: n }).toString();
}

export function withQuery(path: string, q: Record<string, string | undefined>): string {
  const params = new URLSearchParams();
  for (const [k, v] of Object.entries(q)) if (v) params.set(k, v);
  const s = params.toString();
  return s ? `${path}?${s}` : path;
}

export function dayName(day: string): string {
  return Temporal.PlainDate.from(day).toLocaleString("en-US", {
    weekday: "long",
    month: "long",
    day: "numeric",
  });
}
