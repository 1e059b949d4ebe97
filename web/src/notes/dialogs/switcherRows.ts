import { fuzzyFilter } from "../../lib/core/fuzzy";
import type { NoteSummary } from "../types";

/** The quick switcher's rows. */

export const SWITCHER_LIMIT = 30;

export type SwitcherRow =
  { kind: "note"; id: string; label: string; aliasOf?: string } | { kind: "create"; title: string };

function label(title: string): string {
  return title.trim() === "" ? "Untitled" : title;
}

/** Titles compared as the switcher does: case-insensitive, an empty title as "Untitled". */
export function sameTitle(a: string, b: string): boolean {
  return label(a).trim().toLowerCase() === label(b).trim().toLowerCase();
}

export function switcherRows(
  notes: readonly NoteSummary[],
  recent: readonly string[],
  query: string,
): SwitcherRow[] {
  const q = query.trim();
  if (q === "") {
    const byId = new Map(notes.map((n) => [n.id.toLowerCase(), n]));
    const first = recent.map((id) => byId.get(id.toLowerCase())).filter((n) => n !== undefined);
    const seen = new Set(first.map((n) => n.id));
    const rest = [...notes]
      .filter((n) => !seen.has(n.id))
      .sort((a, b) => b.updatedAt.localeCompare(a.updatedAt));
    return [...first, ...rest]
      .slice(0, SWITCHER_LIMIT)
      .map((n) => ({ kind: "note", id: n.id, label: label(n.title) }));
  }
  type Candidate = { id: string; text: string; aliasOf?: string };
  const candidates: Candidate[] = [];
  for (const n of notes) {
    candidates.push({ id: n.id, text: label(n.title) });
    for (const a of n.aliases)
      if (a.trim() !== "" && !sameTitle(a, n.title))
        candidates.push({ id: n.id, text: a, aliasOf: label(n.title) });
  }
  const seen = new Set<string>();
  const rows: SwitcherRow[] = [];
  for (const c of fuzzyFilter(candidates, q, (c) => ({ primary: c.text }))) {
    const key = `${c.id}|${c.text}`;
    if (seen.has(key)) continue;
    seen.add(key);
    rows.push({ kind: "note", id: c.id, label: c.text, aliasOf: c.aliasOf });
    if (rows.length >= SWITCHER_LIMIT) break;
  }
  if (!notes.some((n) => sameTitle(n.title, q))) rows.push({ kind: "create", title: q });
  return rows;
}

/** Snippet text split into plain and matched runs (marked by U+0001 ... U+0002). */
export function snippetParts(snippet: string): { text: string; match: boolean }[] {
  const parts: { text: string; match: boolean }[] = [];
  let match = false;
  let text = "";
  for (const ch of snippet) {
    if (ch === "\u0001" || ch === "\u0002") {
      if (text) parts.push({ text, match });
      text = "";
      match = ch === "\u0001";
    } else text += ch;
  }
  if (text) parts.push({ text, match });
  return parts;
}
