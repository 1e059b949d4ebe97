import { codeRegions } from "./code";
import { isEscaped } from "./escapes";
import { RangeSet, type Range } from "./ranges";

/** At most this many characters are scanned for one math block. */
export const BLOCK_MATH_SCAN_LIMIT = 12_000;

export interface MathSpan extends Range {
  display: boolean;
  /** The TeX between the dollar marks. */
  tex: string;
}

function lineEnd(text: string, pos: number): number {
  const e = text.indexOf("\n", pos);
  return e < 0 ? text.length : e;
}

/**
 * A block opens on a line starting (after up to three spaces) with `$$` and closes at the next
 * `$$` on the same or a later line, with nothing but white space after it and no blank line
 * inside; an empty formula is not math.
 */
export function blockMathAt(text: string, lineStart: number): MathSpan | undefined {
  const m = /^ {0,3}\$\$/.exec(text.slice(lineStart, lineStart + 6));
  if (!m) return undefined;
  const texFrom = lineStart + m[0].length;
  const limit = Math.min(text.length, texFrom + BLOCK_MATH_SCAN_LIMIT);
  let i = texFrom;
  while (i < limit) {
    const c = text[i];
    if (c === "\n") {
      let j = i + 1;
      while (j < text.length && (text[j] === " " || text[j] === "\t")) j++;
      if (j >= text.length || text[j] === "\n") return undefined;
    } else if (c === "$" && text[i + 1] === "$" && !isEscaped(text, i)) {
      const end = lineEnd(text, i + 2);
      if (text.slice(i + 2, end).trim() !== "") return undefined;
      const tex = text.slice(texFrom, i);
      if (tex.trim() === "") return undefined;
      return { from: lineStart, to: end, display: true, tex };
    }
    i++;
  }
  return undefined;
}

function isSpace(c: string | undefined): boolean {
  return c === " " || c === "\t" || c === "\n" || c === "\r";
}

/** The inline span opening at `at` (a single unescaped `$` followed by a non-space), if any. */
export function inlineMathAt(
  text: string,
  at: number,
  skip: RangeSet = RangeSet.empty,
): MathSpan | undefined {
  if (isSpace(text[at + 1]) || at + 1 >= text.length) return undefined;
  for (let i = at + 1; i < text.length; i++) {
    const c = text[i];
    if (c === "\n") return undefined;
    if (c === "\\" && text[i + 1] === "\n") return undefined;
    if (c !== "$" || isEscaped(text, i) || skip.has(i)) continue;
    // The next unescaped dollar decides: it closes the span or the attempt fails.
    if (isSpace(text[i - 1])) return undefined;
    const after = text[i + 1];
    if (after === "$" || (after !== undefined && after >= "0" && after <= "9")) return undefined;
    return { from: at, to: i + 1, display: false, tex: text.slice(at + 1, i) };
  }
  return undefined;
}

/** Every math span and block outside code, in text order. */
export function mathSpans(text: string, code: RangeSet = codeRegions(text)): MathSpan[] {
  const out: MathSpan[] = [];
  // `i` only moves forward, so the code range that may hold it is found by moving along.
  const ranges = code.ranges;
  let k = 0;
  let i = 0;
  while (i < text.length) {
    while (k < ranges.length && ranges[k].to <= i) k++;
    const inCode = k < ranges.length && ranges[k].from <= i ? ranges[k] : undefined;
    if (inCode) {
      i = inCode.to;
      continue;
    }
    if (i === 0 || text[i - 1] === "\n") {
      const block = blockMathAt(text, i);
      if (block && !code.overlaps(block.from, block.to)) {
        out.push(block);
        i = block.to;
        continue;
      }
    }
    if (text[i] === "$" && !isEscaped(text, i)) {
      if (text[i + 1] === "$") {
        i += 2;
        while (text[i] === "$") i++;
        continue;
      }
      if (text[i - 1] !== "$") {
        const span = inlineMathAt(text, i, code);
        if (span) {
          out.push(span);
          i = span.to;
          continue;
        }
      }
    }
    i++;
  }
  return out;
}

/** Code and math together: the regions no other form of the dialect may start in. */
export function literalRegions(text: string): { code: RangeSet; math: MathSpan[]; all: RangeSet } {
  const code = codeRegions(text);
  const math = mathSpans(text, code);
  return {
    code,
    math,
    all: code.union(new RangeSet(math.map((m) => ({ from: m.from, to: m.to })))),
  };
}
