import { readJson, writeJson } from "../lib/core/storage";

/** The recent notes and recent searches kept on this device for the signed-in account. */

export const RECENT_NOTES_KEY = "notes-recent";
export const RECENT_SEARCHES_KEY = "notes-recent-searches";
export const RECENT_NOTES_MAX = 30;
export const RECENT_SEARCHES_MAX = 10;

/** Trimmed, with every run of white space made one space. */
export function normaliseQuery(q: string): string {
  return q.replace(/\s+/gu, " ").trim();
}

/** The list with the query moved to the front, without duplicates, at most 10. */
export function withRecentSearch(list: readonly string[], query: string): string[] {
  const q = normaliseQuery(query);
  if (q === "") return [...list];
  const rest = list.map(normaliseQuery).filter((x) => x !== "" && x !== q);
  return [q, ...new Set(rest)].slice(0, RECENT_SEARCHES_MAX);
}

/** The list with the note moved to the front, at most 30. */
export function withRecentNote(list: readonly string[], noteId: string): string[] {
  const id = noteId.toLowerCase();
  return [id, ...list.filter((x) => x.toLowerCase() !== id)].slice(0, RECENT_NOTES_MAX);
}

function stringList(v: unknown): string[] {
  return Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : [];
}

export function recentSearches(): string[] {
  return stringList(readJson<unknown>(RECENT_SEARCHES_KEY, []));
}

export function rememberSearch(query: string): void {
  writeJson(RECENT_SEARCHES_KEY, withRecentSearch(recentSearches(), query));
}

export function recentNotes(): string[] {
  return stringList(readJson<unknown>(RECENT_NOTES_KEY, []));
}

export function rememberNote(noteId: string): void {
  writeJson(RECENT_NOTES_KEY, withRecentNote(recentNotes(), noteId));
}
