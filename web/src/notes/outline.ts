/** The headings of a note body, for the outline, heading links and mention completion. */

export interface Heading {
  level: number;
  text: string;
  slug: string;
  line: number;
}

/** Decomposed, without combining marks, lower-cased, non-alphanumeric runs made "-". */
export function headingSlug(text: string): string {
  return text
    .normalize("NFKD")
    .replace(/\p{M}+/gu, "")
    .toLowerCase()
    .replace(/[^\p{L}\p{N}]+/gu, "-")
    .replace(/^-+|-+$/g, "");
}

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
    out.push({ level: m[1].length, text, slug: headingSlug(text), line: i });
  });
  return out;
}
