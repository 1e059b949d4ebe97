import { codeRegions } from "./code";
import { isEscaped } from "./escapes";
import type { Range } from "./ranges";
import type { RangeSet } from "./ranges";

/**
 * `%%` ... `%%` comments outside code, the opening marks not escaped. An opening without a
 * closing is plain text.
 */
export function comments(text: string, code: RangeSet = codeRegions(text)): Range[] {
  const out: Range[] = [];
  let i = 0;
  while ((i = text.indexOf("%%", i)) >= 0) {
    const r = code.find(i);
    if (r) {
      i = r.to;
      continue;
    }
    if (isEscaped(text, i)) {
      i += 2;
      continue;
    }
    let j = i + 2;
    let close = -1;
    while ((j = text.indexOf("%%", j)) >= 0) {
      const c = code.find(j);
      if (c) {
        j = c.to;
        continue;
      }
      close = j;
      break;
    }
    if (close < 0) break;
    out.push({ from: i, to: close + 2 });
    i = close + 2;
  }
  return out;
}

/** The text with every comment cut out. */
export function removeComments(text: string): string {
  const found = comments(text);
  if (found.length === 0) return text;
  let out = "";
  let at = 0;
  for (const c of found) {
    out += text.slice(at, c.from);
    at = c.to;
  }
  return out + text.slice(at);
}
