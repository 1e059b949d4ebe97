import { isEscaped } from "./escapes";
import { RangeSet, type Range } from "./ranges";

/**
 * Code regions of a note: fenced blocks (whole lines, an unclosed fence runs to the end),
 * indented blocks (after a blank line or another indented line) and inline code spans (a run of
 * backticks closed by the next run of the same length before a blank line). Nothing of the
 * dialect is recognised inside them.
 */

const FENCE_OPEN = /^ {0,3}(?:(`{3,})([^`]*)|(~{3,})(.*))$/;

export interface FencedBlock extends Range {
  /** The first word of the info string, lower-cased. */
  lang: string;
  /** Offsets of the text between the fence lines. */
  bodyFrom: number;
  bodyTo: number;
  closed: boolean;
}

export function fencedBlocks(text: string): FencedBlock[] {
  const out: FencedBlock[] = [];
  let pos = 0;
  let open: { char: string; len: number; from: number; bodyFrom: number; lang: string } | undefined;
  while (pos <= text.length) {
    let end = text.indexOf("\n", pos);
    if (end < 0) end = text.length;
    const line = text.slice(pos, end);
    if (open) {
      const close = /^ {0,3}(`{3,}|~{3,})\s*$/.exec(line);
      if (close && close[1][0] === open.char && close[1].length >= open.len) {
        out.push({
          from: open.from,
          to: end,
          lang: open.lang,
          bodyFrom: open.bodyFrom,
          bodyTo: Math.max(open.bodyFrom, pos - 1),
          closed: true,
        });
        open = undefined;
      }
    } else {
      const m = FENCE_OPEN.exec(line);
      if (m) {
        const marks = m[1] ?? m[3];
        open = {
          char: marks[0],
          len: marks.length,
          from: pos,
          bodyFrom: Math.min(end + 1, text.length),
          lang: ((m[2] ?? m[4]).trim().split(/\s+/)[0] ?? "").toLowerCase(),
        };
      }
    }
    if (end >= text.length) break;
    pos = end + 1;
  }
  if (open)
    out.push({
      from: open.from,
      to: text.length,
      lang: open.lang,
      bodyFrom: open.bodyFrom,
      bodyTo: text.length,
      closed: false,
    });
  return out;
}

function blockCode(text: string, fences: FencedBlock[]): Range[] {
  const ranges: Range[] = fences.map((f) => ({ from: f.from, to: f.to }));
  const fenceSet = new RangeSet(ranges.map((r) => ({ ...r })));
  let pos = 0;
  let prevBlank = true;
  let prevIndented = false;
  while (pos <= text.length) {
    let end = text.indexOf("\n", pos);
    if (end < 0) end = text.length;
    if (fenceSet.has(pos)) {
      prevBlank = false;
      prevIndented = false;
    } else {
      const line = text.slice(pos, end);
      const blank = line.trim() === "";
      const indented: boolean = !blank && /^( {4}|\t)/.test(line) && (prevBlank || prevIndented);
      if (indented) ranges.push({ from: pos, to: end });
      prevIndented = indented || (blank && prevIndented);
      prevBlank = blank;
    }
    if (end >= text.length) break;
    pos = end + 1;
  }
  return ranges;
}

function inlineCode(text: string, blocks: RangeSet): Range[] {
  const out: Range[] = [];
  const re = /`+/g;
  let m: RegExpExecArray | null;
  while ((m = re.exec(text))) {
    const start = m.index;
    const block = blocks.find(start);
    if (block) {
      re.lastIndex = block.to;
      continue;
    }
    if (isEscaped(text, start)) continue;
    const len = m[0].length;
    const closer = /`+|\n[ \t]*\n/g;
    closer.lastIndex = start + len;
    let c: RegExpExecArray | null;
    let found = -1;
    while ((c = closer.exec(text))) {
      if (c[0][0] !== "`" || blocks.has(c.index)) break;
      if (c[0].length === len) {
        found = c.index;
        break;
      }
    }
    if (found < 0) continue;
    out.push({ from: start, to: found + len });
    re.lastIndex = found + len;
  }
  return out;
}

/** Every code region of the text: blocks and inline spans. */
export function codeRegions(text: string): RangeSet {
  const fences = fencedBlocks(text);
  const blocks = new RangeSet(blockCode(text, fences));
  return new RangeSet([...blocks.ranges.map((r) => ({ ...r })), ...inlineCode(text, blocks)]);
}
