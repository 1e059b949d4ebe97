import { codePointLength } from "../lib/core/records/text";

/** The rules for tags, aliases and titles that the client checks before sending. */

export const TAGS_PER_NOTE = 20;
export const ALIASES_PER_NOTE = 20;
export const TAG_MAX = 50;
export const ALIAS_MAX = 100;
export const TITLE_MAX = 100;

/** Trims, drops a leading run of "#" and "@", and lower-cases. */
export function normaliseTag(raw: string): string {
  return raw
    .replace(/^\s+|\s+$/gu, "")
    .replace(/^[#@]+/u, "")
    .toLowerCase();
}

/** Why a normalised tag cannot be added to a note with these tags, or undefined. */
export function tagProblem(name: string, existing: readonly string[] = []): string | undefined {
  if (name === "") return "Type a tag name.";
  if (/\s/u.test(name)) return "Tags cannot contain spaces.";
  if (codePointLength(name) > TAG_MAX) return `Tags are at most ${TAG_MAX} characters.`;
  const have = new Set(existing.map(normaliseTag));
  if (have.has(name)) return `Already tagged “${name}”.`;
  if (have.size >= TAGS_PER_NOTE) return `At most ${TAGS_PER_NOTE} tags per note`;
  return undefined;
}

function cutCodePoints(text: string, max: number): string {
  return [...text].slice(0, max).join("");
}

/** Removes brackets, collapses white space, trims and cuts to 100 characters. */
export function cleanAlias(raw: string): string {
  const collapsed = raw.replace(/[[\]]/g, "").replace(/\s+/gu, " ").trim();
  return cutCodePoints(collapsed, ALIAS_MAX).trim();
}

/** Why a cleaned alias cannot be added, or undefined. */
export function aliasProblem(
  alias: string,
  title: string,
  existing: readonly string[] = [],
): string | undefined {
  if (alias === "") return "Type an alias.";
  const key = alias.toLowerCase();
  if (key === title.trim().toLowerCase()) return "That is already the note's title.";
  const have = new Set(existing.map((a) => a.toLowerCase()));
  if (have.has(key)) return `“${alias}” is already an alias.`;
  if (have.size >= ALIASES_PER_NOTE) return `At most ${ALIASES_PER_NOTE} aliases per note`;
  return undefined;
}

/** A title is sent only when it is not empty after trimming; longer than 100 is refused. */
export function titleProblem(title: string): string | undefined {
  if (codePointLength(title.trim()) > TITLE_MAX) return `Must be at most ${TITLE_MAX} characters`;
  return undefined;
}

/** Folder names: trimmed, 1 to 100 characters. */
export function folderNameProblem(name: string): string | undefined {
  const t = name.trim();
  if (t === "") return "Required";
  if (codePointLength(t) > TITLE_MAX) return `Must be at most ${TITLE_MAX} characters`;
  return undefined;
}

export type TagOption = { kind: "existing"; name: string } | { kind: "new"; name: string };

/**
 * Tags offered while typing: tags not yet on the note, best fuzzy match first, at most 20, and
 * last a "new" option when the typed name is valid and no tag has it yet.
 */
export function tagSuggestions(
  typed: string,
  allTags: readonly string[],
  onNote: readonly string[],
  rank: (items: readonly string[], query: string) => string[],
): TagOption[] {
  const name = normaliseTag(typed);
  const have = new Set(onNote.map(normaliseTag));
  const free = allTags.filter((t) => !have.has(t));
  const options: TagOption[] = rank(free, name)
    .slice(0, 20)
    .map((t) => ({ kind: "existing", name: t }));
  if (name !== "" && !allTags.includes(name) && tagProblem(name, onNote) === undefined)
    options.push({ kind: "new", name });
  return options;
}
