import { isEscaped } from "./escapes";
import { RangeSet, type Range } from "./ranges";

export type HighlightColour = "red" | "orange" | "yellow" | "green" | "blue" | "purple";

export const HIGHLIGHT_EMOJI: Readonly<Record<string, HighlightColour>> = {
  "\u{1F534}": "red",
  "\u{1F7E0}": "orange",
  "\u{1F7E1}": "yellow",
  "\u{1F7E2}": "green",
  "\u{1F535}": "blue",
  "\u{1F7E3}": "purple",
};

export interface Highlight extends Range {
  colour?: HighlightColour;
  /** Offsets of the marked text (after the colour emoji). */
  textFrom: number;
  textTo: number;
}

function colourAt(
  text: string,
  at: number,
): { colour: HighlightColour; length: number } | undefined {
  const cp = text.codePointAt(at);
  if (cp === undefined) return undefined;
  const ch = String.fromCodePoint(cp);
  const colour = HIGHLIGHT_EMOJI[ch];
  return colour ? { colour, length: ch.length } : undefined;
}

/**
 * `==text==` spans. The opening marks are not preceded by `=` nor followed by a third `=`; the
 * text does not start with white space or `=`; the closing `==` is the first later pair not
 * preceded by white space (longer runs of `=` are skipped); a blank line ends the attempt.
 */
export function highlights(text: string, skip: RangeSet = RangeSet.empty): Highlight[] {
  const out: Highlight[] = [];
  let i = 0;
  while ((i = text.indexOf("==", i)) >= 0) {
    const r = skip.find(i);
    if (r) {
      i = r.to;
      continue;
    }
    if (text[i - 1] === "=" || text[i + 2] === "=" || isEscaped(text, i)) {
      i += 2;
      while (text[i] === "=") i++;
      continue;
    }
    const colour = colourAt(text, i + 2);
    const textFrom = i + 2 + (colour?.length ?? 0);
    const first = text[textFrom];
    if (first === undefined || /\s/.test(first) || first === "=") {
      i += 2;
      continue;
    }
    let j = textFrom + 1;
    let close = -1;
    while (j < text.length) {
      if (text[j] === "\n" && /^\n[ \t]*(\n|$)/.test(text.slice(j, j + 100))) break;
      if (skip.has(j)) {
        j = skip.find(j)!.to;
        continue;
      }
      if (text[j] === "=") {
        let k = j;
        while (text[k] === "=") k++;
        if (k - j === 2 && !/\s/.test(text[j - 1])) {
          close = j;
          break;
        }
        j = k;
        continue;
      }
      j++;
    }
    if (close < 0) {
      i += 2;
      continue;
    }
    out.push({ from: i, to: close + 2, colour: colour?.colour, textFrom, textTo: close });
    i = close + 2;
  }
  return out;
}
