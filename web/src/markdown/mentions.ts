import { literalRegions } from "./math";
import { isEscaped } from "./escapes";
import type { Range, RangeSet } from "./ranges";
import { slugOf } from "./headings";
import type { MentionState, TitleMap } from "./titles";

/** `@[target#heading|alias]`, `@[target#^block|alias]`: a link to another note. */
export interface Mention extends Range {
  /** The note id, lower-case. */
  target: string;
  heading?: string;
  block?: string;
  alias?: string;
}

export const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
export const BLOCK_ID = /^[A-Za-z0-9-]{1,40}$/;

/** The parts of a mention's inner text (between `@[` and `]`), or undefined when it is none. */
export function parseMentionBody(inner: string): Omit<Mention, "from" | "to"> | undefined {
  if (/[[\]\n\r]/.test(inner)) return undefined;
  const target = inner.slice(0, 36);
  if (!UUID.test(target)) return undefined;
  let rest = inner.slice(36);
  const out: Omit<Mention, "from" | "to"> = { target: target.toLowerCase() };
  const bar = rest.indexOf("|");
  const aliasPart = bar >= 0 ? rest.slice(bar + 1) : undefined;
  rest = bar >= 0 ? rest.slice(0, bar) : rest;
  if (rest !== "") {
    if (rest[0] !== "#") return undefined;
    const anchor = rest.slice(1);
    if (anchor.startsWith("^")) {
      const id = anchor.slice(1).trim();
      if (!BLOCK_ID.test(id)) return undefined;
      out.block = id;
    } else {
      const heading = anchor.trim();
      if (heading === "") return undefined;
      out.heading = heading;
    }
  }
  if (aliasPart !== undefined) {
    const alias = aliasPart.trim();
    if (alias === "") return undefined;
    out.alias = alias;
  }
  return out;
}

/**
 * Every mention outside code and math: `@[` not escaped and not glued to a preceding letter,
 * digit or underscore, closed by the next `]` on the same line.
 */
export function mentions(text: string, skip: RangeSet = literalRegions(text).all): Mention[] {
  const out: Mention[] = [];
  let i = 0;
  while ((i = text.indexOf("@[", i)) >= 0) {
    const at = i;
    i += 2;
    if (skip.has(at) || isEscaped(text, at)) continue;
    if (at > 0 && /[\p{L}\p{N}_]/u.test(text[at - 1])) continue;
    const close = text.indexOf("]", at + 2);
    if (close < 0) continue;
    const parts = parseMentionBody(text.slice(at + 2, close));
    if (!parts || skip.overlaps(at, close + 1)) continue;
    out.push({ from: at, to: close + 1, ...parts });
    i = close + 1;
  }
  return out;
}

/** The mention written back in its canonical form. */
export function mentionSource(m: Omit<Mention, "from" | "to">): string {
  let s = "@[" + m.target;
  if (m.block) s += "#^" + m.block;
  else if (m.heading) s += "#" + m.heading;
  if (m.alias) s += "|" + m.alias;
  return s + "]";
}

export function mentionState(m: Pick<Mention, "target">, titles: TitleMap): MentionState {
  return titles.get(m.target)?.state ?? "missing";
}

/** The chip's text: alias, else the note's title, then the heading or block. */
export function mentionDisplayText(m: Omit<Mention, "from" | "to">, titles: TitleMap): string {
  const entry = titles.get(m.target);
  let base: string;
  if (m.alias) base = m.alias;
  else if (!entry || entry.state === "missing") base = "Unknown note";
  else if (entry.state === "pending") base = "…";
  else base = entry.title.trim() === "" ? "Untitled" : entry.title;
  if (m.heading) return base + " › " + m.heading;
  if (m.block) return base + " › ^" + m.block;
  return base;
}

/** The tooltip of a chip: said only for notes that cannot be opened as they are. */
export function mentionTitle(m: Pick<Mention, "target">, titles: TitleMap): string | undefined {
  const state = mentionState(m, titles);
  if (state === "trashed") return "This note is in the trash";
  if (state === "missing") return "This note no longer exists (" + m.target.slice(0, 8) + ")";
  return undefined;
}

/** The in-app path of a mention's note with its heading or block anchor. */
export function mentionPath(m: Omit<Mention, "from" | "to">): string {
  const base = "/notes/" + m.target;
  if (m.block) return base + "#^" + m.block;
  if (m.heading) return base + "#" + slugOf(m.heading);
  return base;
}

export const TRASH_PATH = "/notes/trash";
