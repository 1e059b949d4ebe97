import { fencedBlocks } from "./code";
import { BLOCK_ID } from "./mentions";

/**
 * Block ids: ` ^id` at the end of a line names that line's block; a line holding only `^id`,
 * with a blank line before it and a blank line or the end after it, names the run of non-blank
 * lines above it. Lines of fenced code never carry ids.
 */

export const INLINE_BLOCK_ID = /[ \t]\^([A-Za-z0-9-]{1,40})[ \t]*$/;
export const OWN_LINE_BLOCK_ID = /^[ \t]*\^([A-Za-z0-9-]{1,40})[ \t]*$/;

export interface Line {
  from: number;
  to: number;
  text: string;
  /** Inside a fenced block (its fence lines included). */
  code: boolean;
}

export function linesOf(text: string): Line[] {
  const fences = fencedBlocks(text);
  const out: Line[] = [];
  let pos = 0;
  let f = 0;
  for (const t of text.split("\n")) {
    while (f < fences.length && fences[f].to < pos) f++;
    const code = f < fences.length && fences[f].from <= pos && pos <= fences[f].to;
    out.push({ from: pos, to: pos + t.length, text: t, code });
    pos += t.length + 1;
  }
  return out;
}

const isBlank = (l: Line | undefined) => l !== undefined && !l.code && l.text.trim() === "";

export interface BlockIdEntry {
  id: string;
  /** Index of the line holding the id. */
  line: number;
  ownLine: boolean;
}

export function blockIds(text: string, lines: Line[] = linesOf(text)): BlockIdEntry[] {
  const out: BlockIdEntry[] = [];
  lines.forEach((l, i) => {
    if (l.code) return;
    const own = OWN_LINE_BLOCK_ID.exec(l.text);
    if (own) {
      if (i > 0 && isBlank(lines[i - 1]) && (i === lines.length - 1 || isBlank(lines[i + 1])))
        out.push({ id: own[1], line: i, ownLine: true });
      return;
    }
    const inline = INLINE_BLOCK_ID.exec(l.text);
    if (inline) out.push({ id: inline[1], line: i, ownLine: false });
  });
  return out;
}

const QUOTE = /^[ \t]{0,3}>[ \t]?/;
const HEADING = /^[ \t]{0,3}#{1,6}(?=[ \t]|$)/;
const LIST = /^[ \t]*(?:[-*+]|\d{1,9}[.)])(?=[ \t]|$)/;
const TASK = /^[ \t]*(?:[-*+]|\d{1,9}[.)])[ \t]+\[[ xX]\](?=[ \t]|$)/;

/** A block's preview: its first line without quote, heading or list marks, cut to 80 characters. */
export function blockPreview(firstLine: string): string {
  let t = firstLine;
  while (QUOTE.test(t)) t = t.replace(QUOTE, "");
  t = t
    .replace(/^[ \t]{0,3}#{1,6}[ \t]+/, "")
    .replace(/^[ \t]*(?:[-*+]|\d{1,9}\.)[ \t]+(?:\[[ xX]\][ \t]+)?/, "")
    .replace(INLINE_BLOCK_ID, "")
    .trim();
  return [...t].slice(0, 80).join("");
}

export const BLOCK_ID_ALPHABET = "abcdefghijklmnopqrstuvwxyz0123456789";

/** A fresh 6-character id unlike every id of the note; undefined after 1,000 failed draws. */
export function newBlockId(
  taken: ReadonlySet<string>,
  random: () => number = Math.random,
): string | undefined {
  for (let attempt = 0; attempt < 1000; attempt++) {
    let id = "";
    for (let i = 0; i < 6; i++)
      id += BLOCK_ID_ALPHABET[Math.floor(random() * BLOCK_ID_ALPHABET.length)];
    if (!taken.has(id)) return id;
  }
  return undefined;
}

export type BlockLinkPlan =
  | { ok: true; id: string; change?: { from: number; to: number; insert: string } }
  | { ok: false; message: string };

export const NO_BLOCK_MESSAGE =
  "Put the cursor in a paragraph, list item, heading, quote or table first.";
export const NO_FREE_ID_MESSAGE = "could not generate a free block id";

const isMarked = (t: string) => QUOTE.test(t) || HEADING.test(t) || LIST.test(t);
const isEmptyItem = (t: string) =>
  /^[ \t]*(?:[-*+]|\d{1,9}[.)])(?:[ \t]+\[[ xX]\])?[ \t]*$/.test(t) ||
  (TASK.test(t) && t.replace(TASK, "").trim() === "");

/**
 * Where the block at the cursor gets (or already has) its id: reused when it has one, else a
 * new id appended to the target line or, for tables and fences, written on its own line after
 * a blank line so that it never lands inside them.
 */
export function planBlockLink(
  text: string,
  cursor: number,
  random: () => number = Math.random,
): BlockLinkPlan {
  const lines = linesOf(text);
  let li = lines.findIndex((l) => cursor >= l.from && cursor <= l.to);
  if (li < 0) li = lines.length - 1;
  const line = lines[li];
  const own = !line.code ? OWN_LINE_BLOCK_ID.exec(line.text) : null;
  if (own) return { ok: true, id: own[1] };
  if (isBlank(line) || (!line.code && isEmptyItem(line.text)))
    return { ok: false, message: NO_BLOCK_MESSAGE };

  let start = li;
  let end = li;
  while (start > 0 && !isBlank(lines[start - 1])) start--;
  while (end < lines.length - 1 && !isBlank(lines[end + 1])) end++;
  const runOwnId = (): string | undefined => {
    const next = lines[end + 1];
    const idLine = lines[end + 2];
    if (!isBlank(next) || !idLine || idLine.code) return undefined;
    const m = OWN_LINE_BLOCK_ID.exec(idLine.text);
    if (!m) return undefined;
    const after = lines[end + 3];
    return after === undefined || isBlank(after) ? m[1] : undefined;
  };
  const fresh = (): string | undefined =>
    newBlockId(new Set(blockIds(text, lines).map((b) => b.id)), random);

  const run = lines.slice(start, end + 1);
  const isTable =
    run.some(
      (l) =>
        !l.code &&
        /^[ \t]*\|?[ \t]*:?-+:?[ \t]*(\|[ \t]*:?-+:?[ \t]*)*\|?[ \t]*$/.test(l.text) &&
        l.text.includes("-"),
    ) && run[0].text.includes("|");
  if (line.code || isTable) {
    const existing = runOwnId();
    if (existing) return { ok: true, id: existing };
    const id = fresh();
    if (!id) return { ok: false, message: NO_FREE_ID_MESSAGE };
    const at = lines[end].to;
    return { ok: true, id, change: { from: at, to: at, insert: "\n\n^" + id } };
  }

  let target = li;
  if (!isMarked(line.text)) {
    while (target < end && !lines[target + 1].code && !isMarked(lines[target + 1].text)) target++;
  }
  const t = lines[target];
  const inline = INLINE_BLOCK_ID.exec(t.text);
  if (inline) return { ok: true, id: inline[1] };
  if (!isMarked(t.text)) {
    const existing = runOwnId();
    if (existing) return { ok: true, id: existing };
  }
  const id = fresh();
  if (!id) return { ok: false, message: NO_FREE_ID_MESSAGE };
  const trimmed = t.text.replace(/[ \t]+$/, "");
  return { ok: true, id, change: { from: t.from + trimmed.length, to: t.to, insert: " ^" + id } };
}

export { BLOCK_ID };
