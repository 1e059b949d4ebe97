import { slugOf } from "../markdown/headings";

/** The headings of a note body, for the outline, heading links and mention completion. */

export interface Heading {
  level: number;
  text: string;
  slug: string;
  line: number;
}

/** A heading's anchor, the same as the renderer gives it. */
export { slugOf as headingSlug };

/** ATX headings outside fenced code, with an optional closing run of "#". */
export function outlineOf(body: string): Heading[] {
  const out: Heading[] = [];
  let fence: string | undefined;
  body.split("\n").forEach((line, i) => {
    const f = /^ {0,3}(`{3,}|~{3,})/.exec(line);
    if (fence) {
      if (f && f[1][0] === fence[0] && f[1].length >= fence.length && line.trim() === f[1])
        fence = undefined;
      return;
    }
    if (f) {
      fence = f[1];
      return;
    }
    const m = /^ {0,3}(#{1,6})[ \t]+(.*?)(?:[ \t]+#+)?[ \t]*$/.exec(line);
    if (!m || m[2].trim() === "" || /^#+$/.test(m[2].trim())) return;
    const text = m[2].trim();
    out.push({ level: m[1].length, text, slug: slugOf(text), line: i });
  });
  return out;
}
