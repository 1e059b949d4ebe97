import {
  autocompletion,
  type Completion,
  type CompletionContext,
  type CompletionResult,
} from "@codemirror/autocomplete";
import type { Extension } from "@codemirror/state";
import { fuzzyFilter, tokenize, tokenScore } from "../lib/core/fuzzy";
import { codeRegions } from "../markdown/code";
import { isEscaped } from "../markdown/escapes";
import { UUID } from "../markdown/mentions";

/** A note offered by "@" completion. */
export interface CompletionNote {
  id: string;
  title: string;
  aliases: readonly string[];
  /** ISO instant; newer notes come first for an empty query. */
  updatedAt: string;
  live: boolean;
}

export interface CompletionHeading {
  level: number;
  text: string;
}

export interface CompletionBlock {
  id: string;
  /** The block's preview text. */
  text: string;
}

export interface MentionSources {
  notes: () => readonly CompletionNote[];
  headings?: (noteId: string) => Promise<readonly CompletionHeading[]>;
  blocks?: (noteId: string) => Promise<readonly CompletionBlock[]>;
}

export const MAX_OPTIONS = 30;
const MAX_QUERY = 60;

export interface MentionQuery {
  /** Offset of the `@` in the text before the cursor. */
  at: number;
  bracketed: boolean;
  /** What names the note before `#`, when there is a `#`. */
  noteRef?: string;
  anchor?: "heading" | "block";
  query: string;
}

/**
 * What "@" completion asks for, from the line's text before the cursor: the last `@` that is not
 * escaped and not in code (judged on the whole line, so an auto-paired backtick counts), followed by no white space, with no `[`, `]`, `|` or `@` after an
 * optional opening bracket.
 */
export function mentionQuery(before: string, line: string = before): MentionQuery | undefined {
  const code = codeRegions(line);
  let at = before.lastIndexOf("@");
  while (at >= 0 && (isEscaped(before, at) || code.has(at))) at = before.lastIndexOf("@", at - 1);
  if (at < 0) return undefined;
  if (at > 0 && /[\p{L}\p{N}_]/u.test(before[at - 1])) return undefined;
  let rest = before.slice(at + 1);
  if (/^\s/.test(rest)) return undefined;
  const bracketed = rest.startsWith("[");
  if (bracketed) rest = rest.slice(1);
  if (/[[\]|@\n]/.test(rest)) return undefined;
  const hash = rest.indexOf("#");
  if (hash < 0) return rest.length <= MAX_QUERY ? { at, bracketed, query: rest } : undefined;
  const noteRef = rest.slice(0, hash);
  let query = rest.slice(hash + 1);
  const anchor = query.startsWith("^") ? "block" : "heading";
  if (anchor === "block") query = query.slice(1);
  if (query.length > MAX_QUERY) return undefined;
  return { at, bracketed, noteRef, anchor, query };
}

/** A note's score for the query (summed token scores less 0.01 per character of the label). */
export function fuzzyScore(label: string, query: string): number | undefined {
  const q = tokenize(query);
  const tokens = tokenize(label);
  let sum = 0;
  for (const t of q) {
    const s = tokenScore(t, tokens);
    if (s === 0) return undefined;
    sum += s;
  }
  return sum - 0.01 * label.length;
}

export interface NoteOption {
  note: CompletionNote;
  label: string;
  alias?: string;
}

const usableAlias = (a: string, title: string) =>
  a.trim() !== "" && !/[[\]\n\r]/.test(a) && a !== title;
const titleOf = (n: CompletionNote) => (n.title.trim() === "" ? "Untitled" : n.title);

/** Titles and aliases of live notes for the query; an alias scores 0.5 below its raw score. */
export function rankNotes(notes: readonly CompletionNote[], query: string): NoteOption[] {
  const live = notes.filter((n) => n.live);
  if (tokenize(query).length === 0) {
    return live
      .map((note) => ({ note, label: titleOf(note) }))
      .sort(
        (a, b) =>
          b.note.updatedAt.localeCompare(a.note.updatedAt) || a.label.localeCompare(b.label),
      )
      .slice(0, MAX_OPTIONS);
  }
  const options: NoteOption[] = [];
  for (const note of live) {
    options.push({ note, label: titleOf(note) });
    for (const alias of note.aliases)
      if (usableAlias(alias, note.title)) options.push({ note, label: alias, alias });
  }
  const matched = fuzzyFilter(options, query, (o) => ({ primary: o.label }));
  const scored = matched.map((o, i) => ({
    o,
    i,
    s: (fuzzyScore(o.label, query) ?? 0) - (o.alias ? 0.5 : 0),
  }));
  scored.sort((a, b) => b.s - a.s || a.i - b.i);
  return scored.slice(0, MAX_OPTIONS).map((x) => x.o);
}

/** The note a `#` query names: a live note's id, else a title, else an alias (case-insensitive). */
export function resolveNoteRef(
  notes: readonly CompletionNote[],
  ref: string,
): CompletionNote | undefined {
  const live = notes.filter((n) => n.live);
  const r = ref.trim();
  if (UUID.test(r)) return live.find((n) => n.id.toLowerCase() === r.toLowerCase());
  const lower = r.toLowerCase();
  return (
    live.find((n) => titleOf(n).toLowerCase() === lower) ??
    live.find((n) => n.aliases.some((a) => a.toLowerCase() === lower))
  );
}

/** A heading as it can stand inside a mention. */
export function cleanHeading(text: string): string {
  return text.replace(/[[\]]/g, "").replace(/\|/g, " ").replace(/\s+/g, " ").trim();
}

export function rankHeadings(
  headings: readonly CompletionHeading[],
  query: string,
): CompletionHeading[] {
  const cleaned = headings
    .map((h) => ({ ...h, text: cleanHeading(h.text) }))
    .filter((h) => h.text !== "");
  return fuzzyFilter(cleaned, query, (h) => ({ primary: h.text })).slice(0, MAX_OPTIONS);
}

export function rankBlocks(blocks: readonly CompletionBlock[], query: string): CompletionBlock[] {
  const labelled = blocks.map((b) => ({ ...b, text: cleanHeading(b.text) || "^" + b.id }));
  return fuzzyFilter(labelled, query, (b) => ({ primary: b.text, extra: [b.id] })).slice(
    0,
    MAX_OPTIONS,
  );
}

/** The completion source of "@" mentions. */
export function mentionCompletionSource(sources: MentionSources) {
  return async (cx: CompletionContext): Promise<CompletionResult | null> => {
    const line = cx.state.doc.lineAt(cx.pos);
    const q = mentionQuery(line.text.slice(0, cx.pos - line.from), line.text);
    if (!q) return null;
    const from = line.from + q.at;
    const swallow = q.bracketed && cx.state.sliceDoc(cx.pos, cx.pos + 1) === "]" ? 1 : 0;
    const apply =
      (text: string) =>
      (view: import("@codemirror/view").EditorView, _c: Completion, f: number, t: number) =>
        view.dispatch({
          changes: { from: f, to: t + swallow, insert: text },
          selection: { anchor: f + text.length },
          userEvent: "input.complete",
        });
    let options: Completion[];
    if (q.noteRef === undefined) {
      options = rankNotes(sources.notes(), q.query).map((o) => ({
        label: o.label,
        detail: o.alias ? "↪ alias of " + titleOf(o.note) : undefined,
        apply: apply(o.alias ? `@[${o.note.id}|${o.alias}]` : `@[${o.note.id}]`),
      }));
    } else {
      const note = resolveNoteRef(sources.notes(), q.noteRef);
      if (!note) return null;
      if (q.anchor === "block") {
        const blocks = (await sources.blocks?.(note.id)) ?? [];
        options = rankBlocks(blocks, q.query).map((b) => ({
          label: b.text,
          detail: "^" + b.id,
          apply: apply(`@[${note.id}#^${b.id}]`),
        }));
      } else {
        const headings = (await sources.headings?.(note.id)) ?? [];
        options = rankHeadings(headings, q.query).map((h) => ({
          label: h.text,
          detail: "H" + h.level,
          apply: apply(`@[${note.id}#${h.text}]`),
        }));
      }
    }
    // The list is already ranked: keep its order and do not filter again.
    options = options.map((o, i) => ({ ...o, boost: Math.max(-99, 99 - i) }));
    return { from, to: cx.pos, options, filter: false };
  };
}

export function mentionCompletion(sources: MentionSources): Extension {
  return autocompletion({
    override: [mentionCompletionSource(sources)],
    defaultKeymap: true,
    icons: false,
  });
}
