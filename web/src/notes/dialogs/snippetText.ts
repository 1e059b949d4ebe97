/**
 * A search snippet as the reader sees the note: a mention becomes its display text (alias, else
 * the note's title) and markdown marks are dropped. The match markers U+0001 and U+0002 stay
 * around the words that matched. Snippets are cut from the raw text, so a mention cut at either
 * end is dropped rather than shown as a fragment of its id.
 */

const OPEN = "\u0001";
const CLOSE = "\u0002";
const M = "[\\u0001\\u0002]*";
/** An id with markers possibly inside it (a query word can match a run of its digits). */
const ID = `[0-9a-fA-F\\u0001\\u0002-]{36,60}`;

const unmarked = (s: string) => s.replace(/[\u0001\u0002]/g, "");

/** The id of a mention's target, when the text before the anchor or alias is one. */
function mentionId(raw: string): string | undefined {
  const id = unmarked(raw).toLowerCase();
  return /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/.test(id) ? id : undefined;
}

export function cleanSnippet(
  snippet: string,
  titleOf: (noteId: string) => string | undefined,
): string {
  let s = snippet;
  // Whole mentions: @[id], @[id#heading], @[id#^block], each with an optional |alias.
  s = s.replace(
    new RegExp(`@${M}\\[(${ID})((?:#[^\\]|]*)?)((?:\\|[^\\]]*)?)\\]`, "g"),
    (whole, id: string, anchor: string, alias: string) => {
      const target = mentionId(id);
      if (!target) return whole;
      const shownAlias = alias.slice(1).trim();
      const base =
        shownAlias !== ""
          ? shownAlias
          : (() => {
              const t = titleOf(target);
              return t === undefined ? "Unknown note" : t.trim() === "" ? "Untitled" : t;
            })();
      const a = anchor.slice(1).trim();
      return a === "" ? base : `${base} › ${a}`;
    },
  );
  // A mention cut by the snippet's window: its head at the end, its tail at the start.
  s = s.replace(/@[\u0001\u0002]*\[[^\]]*$/, "…");
  s = s.replace(/^(…?)[0-9a-fA-F\u0001\u0002-]{1,60}(?:#[^\]|]*)?(?:\|[^\]]*)?\](?=\s|$)/, "$1");
  // Links and images keep their text.
  s = s.replace(/!?\[([^\]]*)\]\([^)\s]*\)/g, "$1");
  // Block marks: headings, quotes, task boxes.
  s = s.replace(/(^|\s)(?:#{1,6}|>)(?=\s)/g, "$1");
  s = s.replace(/(^|\s)[-*+] \[[ xX]\](?=\s)/g, "$1");
  // Inline marks: code, strike-through, highlight, and emphasis touching a word.
  s = s.replace(/`+|~~|==/g, "");
  s = s.replace(/(^|[\s([{"'])[*_]+(?=[^\s*_])/g, "$1");
  s = s.replace(/([^\s*_])[*_]+(?=$|[\s)\]},.;:!?"'])/g, "$1");
  // Block ids (^id) at the end of a paragraph.
  s = s.replace(/(^|\s)\^[A-Za-z0-9-]{1,40}(?=\s|$)/g, "$1");
  s = s.replace(/\s+/g, " ").trim();
  // Marker pairs left empty by what was dropped.
  return s.replaceAll(OPEN + CLOSE, "");
}
