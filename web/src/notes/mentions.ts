/**
 * Finding a note's title or aliases written as plain text in another note's body, and turning
 * the first such occurrence into a mention. Text in code, in mentions, in bracketed links and
 * images, and in bare web addresses never counts, nor text glued to a word or escaped.
 */

export interface UnlinkedMatch {
  from: number;
  to: number;
  text: string;
}

type Range = [number, number];

const FENCE_OPEN = /^( {0,3})(`{3,}|~{3,})/;

/** Ranges of fenced and indented code blocks, whole lines. */
function codeBlocks(body: string): Range[] {
  const ranges: Range[] = [];
  const lines = body.split("\n");
  let pos = 0;
  let fence: { char: string; len: number; start: number } | undefined;
  let prevBlank = true;
  let prevIndented = false;
  for (const line of lines) {
    const end = pos + line.length;
    if (fence) {
      const close = /^ {0,3}(`{3,}|~{3,})\s*$/.exec(line);
      if (close && close[1][0] === fence.char && close[1].length >= fence.len) {
        ranges.push([fence.start, end]);
        fence = undefined;
      }
    } else {
      const open = FENCE_OPEN.exec(line);
      if (open) {
        fence = { char: open[2][0], len: open[2].length, start: pos };
        prevIndented = false;
      } else {
        const blank = line.trim() === "";
        const indented: boolean = !blank && /^( {4}|\t)/.test(line) && (prevBlank || prevIndented);
        if (indented) ranges.push([pos, end]);
        prevIndented = indented || (blank && prevIndented);
        prevBlank = blank;
      }
    }
    pos = end + 1;
  }
  if (fence) ranges.push([fence.start, body.length]);
  return ranges;
}

/** Inline code spans: a run of backticks up to the next run of the same length. */
function inlineCode(body: string): Range[] {
  const ranges: Range[] = [];
  const re = /`+/g;
  let m: RegExpExecArray | null;
  while ((m = re.exec(body))) {
    if (isEscaped(body, m.index)) continue;
    const len = m[0].length;
    const closer = new RegExp(`(?<!\`)\`{${len}}(?!\`)`, "g");
    closer.lastIndex = m.index + len;
    const c = closer.exec(body);
    if (!c) continue;
    ranges.push([m.index, c.index + len]);
    re.lastIndex = c.index + len;
  }
  return ranges;
}

function isEscaped(text: string, at: number): boolean {
  let n = 0;
  for (let i = at - 1; i >= 0 && text[i] === "\\"; i--) n++;
  return n % 2 === 1;
}

function matchesOf(body: string, re: RegExp): Range[] {
  const out: Range[] = [];
  for (const m of body.matchAll(re)) out.push([m.index!, m.index! + m[0].length]);
  return out;
}

/** Every range in which a match may not lie. */
export function excludedRanges(body: string): Range[] {
  return [
    ...codeBlocks(body),
    ...inlineCode(body),
    ...matchesOf(body, /@\[[^[\]\n]*\]/g),
    ...matchesOf(body, /!?\[[^\]\n]*\]\([^)\n]*\)/g),
    ...matchesOf(body, /[A-Za-z][A-Za-z0-9+.-]*:\/\/\S*/g),
  ];
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&");
}

const WORD = /[\p{L}\p{N}_]/u;

/** The terms searched for: the title, then the aliases, leaving out unusable ones. */
export function mentionTerms(title: string, aliases: readonly string[]): string[] {
  return [title, ...aliases].filter((t) => t.trim() !== "" && !/[[\]\n\r]/.test(t));
}

/** The earliest acceptable occurrence of the title or an alias, if any. */
export function findUnlinkedMention(
  body: string,
  title: string,
  aliases: readonly string[],
): UnlinkedMatch | undefined {
  const excluded = excludedRanges(body);
  const inExcluded = (from: number, to: number) => excluded.some(([a, b]) => from < b && to > a);
  let best: UnlinkedMatch | undefined;
  for (const term of mentionTerms(title, aliases)) {
    const re = new RegExp(escapeRegExp(term), "giu");
    for (const m of body.matchAll(re)) {
      const from = m.index!;
      const to = from + m[0].length;
      if (inExcluded(from, to)) continue;
      const before = body.slice(0, from);
      const prevChar = [...before.slice(-2)].at(-1);
      const nextChar = [...body.slice(to, to + 2)][0];
      if (prevChar !== undefined && WORD.test(prevChar)) continue;
      if (nextChar !== undefined && WORD.test(nextChar)) continue;
      if (prevChar === "\\") continue;
      if (!best || from < best.from) best = { from, to, text: m[0] };
      break;
    }
  }
  return best;
}

/** The body with the first unlinked mention made a mention, or undefined when there is none. */
export function linkUnlinkedMention(
  body: string,
  target: { id: string; title: string; aliases: readonly string[] },
): string | undefined {
  const match = findUnlinkedMention(body, target.title, target.aliases);
  if (!match) return undefined;
  const mention = match.text === target.title ? `@[${target.id}]` : `@[${target.id}|${match.text}]`;
  return body.slice(0, match.from) + mention + body.slice(match.to);
}
