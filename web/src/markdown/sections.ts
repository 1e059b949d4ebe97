/**
 * Cutting a long note into sections that parse the same on their own as they do in place.
 *
 * The table extension's resolver copies the whole event list once per table, so one parse of a
 * long note with many tables costs tables × length. Parsing independent sections keeps that to
 * the section's length. A cut is made only where the block structure cannot reach across it:
 * after a blank line that is outside a fenced block and before a line that starts in column one
 * and is not a list item (so every open container, list, quote, table and paragraph has ended).
 * Notes whose meaning can cross such a cut are never cut: link reference and footnote
 * definitions (they apply to the whole document), raw HTML blocks that may hold blank lines, and
 * fences indented by one to three spaces (they may belong to a list item, which makes the
 * top-level fence state unknowable line by line).
 */

/** A section: the text from `from` to `to` of the whole, starting on line `line` (1-based). */
export interface Section {
  from: number;
  to: number;
  line: number;
}

const DEFINITION = /^ {0,3}\[[^\]\n]+\]:/m;
const HTML_WITH_BLANKS = /^ {0,3}<(?:script|pre|style|textarea|!--|\?|!\[CDATA\[|![A-Za-z])/im;
const INDENTED_FENCE = /^ {1,3}(?:`{3,}|~{3,})/m;
const FENCE = /^(`{3,}|~{3,})(.*)$/;
const BLANK = /^[ \t]*$/;
const LIST_ITEM = /^(?:[-*+]|\d{1,9}[.)])(?:[ \t]|$)/;

/** Sections of about `minLength` characters or more; the whole text when it cannot be cut. */
export function sections(text: string, minLength = 16384): Section[] {
  const whole = [{ from: 0, to: text.length, line: 1 }];
  if (text.length < 2 * minLength) return whole;
  if (DEFINITION.test(text) || HTML_WITH_BLANKS.test(text) || INDENTED_FENCE.test(text))
    return whole;

  const out: Section[] = [];
  let start = 0;
  let startLine = 1;
  let fence: { mark: string; length: number } | null = null;
  let afterBlank = false;
  let at = 0;
  let line = 1;
  while (at < text.length) {
    let end = text.indexOf("\n", at);
    if (end < 0) end = text.length;
    const content = text.slice(at, end).replace(/\r$/, "");

    // A blank line inside a fence never counts: `afterBlank` is only set outside one.
    if (afterBlank && at - start >= minLength && /^\S/.test(content) && !LIST_ITEM.test(content)) {
      out.push({ from: start, to: at, line: startLine });
      start = at;
      startLine = line;
    }

    const f = FENCE.exec(content);
    if (fence) {
      if (f && f[1][0] === fence.mark && f[1].length >= fence.length && BLANK.test(f[2]))
        fence = null;
    } else if (f && !(f[1][0] === "`" && f[2].includes("`"))) {
      fence = { mark: f[1][0], length: f[1].length };
    }
    afterBlank = !fence && BLANK.test(content);
    at = end + 1;
    line += 1;
  }
  out.push({ from: start, to: text.length, line: startLine });
  return out;
}
