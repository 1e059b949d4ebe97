import { createSignal } from "solid-js";
import { readKey, writeKey } from "../lib/core/storage";

/** Calendar sources: the built-in "Your plans" first; others can be connected later. */
export interface CalendarSource {
  id: string;
  name: string;
  provider: "quorvantis" | "google" | "apple" | "outlook" | "ics";
  color: string | null;
}

export const providerLabels: Record<CalendarSource["provider"], string> = {
  quorvantis: "Quorvantis",
  google: "Google Calendar",
  apple: "Apple Calendar",
  outlook: "Outlook",
  ics: "Subscribed calendar",
};

export const builtInSource: CalendarSource = {
  id: "plans",
  name: "Your plans",
  provider: "quorvantis",
  color: null,
};

export const HIDDEN_KEY = "calendar:hidden";

/** The hidden source ids: a JSON array of strings; anything else reads as empty. */
export function parseHidden(raw: string | null): string[] {
  try {
    const v: unknown = raw ? JSON.parse(raw) : [];
    return Array.isArray(v) && v.every((x) => typeof x === "string") ? v : [];
  } catch {
    return [];
  }
}

const [hidden, setHiddenSignal] = createSignal<string[]>(parseHidden(readKey(HIDDEN_KEY)));
export { hidden as hiddenSources };

export function setSourceShown(id: string, shown: boolean): void {
  const next = hidden().filter((x) => x !== id);
  if (!shown) next.push(id);
  writeKey(HIDDEN_KEY, JSON.stringify(next));
  setHiddenSignal(next);
}
