import { codeRegions } from "./code";
import type { RangeSet } from "./ranges";

/** A heading's anchor: NFKD, no combining marks, lower case, other runs turned into `-`. */
export function slugOf(text: string): string {
  return text
    .normalize("NFKD")
    .replace(/\p{M}+/gu, "")
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, "-")
    .replace(/^-+|-+$/g, "");
}

export interface Heading {
  level: number;
  text: string;
  slug: string;
  /** Offset of the heading line's start. */
  from: number;
  to: number;
}

const ATX = /^ {0,3}(#{1,6})[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$/;

/** The ATX headings outside code, in order. */
export function headings(text: string, code: RangeSet = codeRegions(text)): Heading[] {
  const out: Heading[] = [];
  let pos = 0;
  for (const line of text.split("\n")) {
    const m = code.has(pos) ? null : ATX.exec(line);
    if (m) {
      const t = m[2].replace(/[ \t]+\^[A-Za-z0-9-]{1,40}$/, "").trim();
      if (t !== "")
        out.push({
          level: m[1].length,
          text: t,
          slug: slugOf(t),
          from: pos,
          to: pos + line.length,
        });
    }
    pos += line.length + 1;
  }
  return out;
}
