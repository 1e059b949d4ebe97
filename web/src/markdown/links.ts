import { isEscaped } from "./escapes";
import { RangeSet, type Range } from "./ranges";

export type LinkKind = "markdown" | "autolink" | "url" | "www" | "email";

export interface LinkSpan extends Range {
  kind: LinkKind;
  /** The address the link goes to. */
  target: string;
  /** For markdown links: the text between the brackets. */
  textFrom?: number;
  textTo?: number;
}

const MARKDOWN =
  /\[([^\[\]\n]*)\]\([ \t]*(<[^<>\n]*>|(?:[^\s()]|\([^\s()]*\))+)(?:[ \t]+(?:"[^"\n]*"|'[^'\n]*'|\([^()\n]*\)))?[ \t]*\)/g;
const AUTOLINK = /<((?:https?:\/\/|mailto:)[^\s<>]+)>/gi;
const BARE_URL = /https?:\/\/[^\s<>[\]]+/gi;
const WWW = /(?<![\p{L}\p{N}_@./-])www\.[\p{L}\p{N}-]+(?:\.[\p{L}\p{N}-]+)+/giu;
const EMAIL =
  /(?<![\p{L}\p{N}._%+@-])[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}/gu;

/** Removes trailing punctuation, and closing parentheses while they outnumber opening ones. */
export function trimBareUrl(url: string): string {
  let u = url;
  for (;;) {
    const before = u;
    u = u.replace(/[.,;:!?"'*_~]+$/, "");
    if (u.endsWith(")")) {
      const open = (u.match(/\(/g) ?? []).length;
      const close = (u.match(/\)/g) ?? []).length;
      if (close > open) u = u.slice(0, -1);
    }
    if (u === before) return u;
  }
}

/**
 * Every clickable link of the text outside `skip` (code and math, usually): markdown links
 * (not images), autolinks, bare web addresses, `www.` host names and e-mail addresses. A match
 * overlapping an earlier one is ignored.
 */
export function scanLinks(text: string, skip: RangeSet = RangeSet.empty): LinkSpan[] {
  const found: LinkSpan[] = [];
  const images: { from: number; to: number }[] = [];
  for (const m of text.matchAll(MARKDOWN)) {
    const at = m.index!;
    if (text[at - 1] === "!" && !isEscaped(text, at - 1)) {
      images.push({ from: at - 1, to: at + m[0].length });
      continue;
    }
    if (isEscaped(text, at)) continue;
    let target = m[2];
    if (target.startsWith("<")) target = target.slice(1, -1);
    found.push({
      from: at,
      to: at + m[0].length,
      kind: "markdown",
      target,
      textFrom: at + 1,
      textTo: at + 1 + m[1].length,
    });
  }
  for (const m of text.matchAll(AUTOLINK))
    found.push({ from: m.index!, to: m.index! + m[0].length, kind: "autolink", target: m[1] });
  for (const m of text.matchAll(BARE_URL)) {
    const url = trimBareUrl(m[0]);
    if (url.length > 8)
      found.push({ from: m.index!, to: m.index! + url.length, kind: "url", target: url });
  }
  for (const m of text.matchAll(WWW)) {
    const host = m[0].replace(/[.-]+$/, "");
    found.push({
      from: m.index!,
      to: m.index! + host.length,
      kind: "www",
      target: "https://" + host,
    });
  }
  for (const m of text.matchAll(EMAIL))
    found.push({
      from: m.index!,
      to: m.index! + m[0].length,
      kind: "email",
      target: "mailto:" + m[0],
    });

  // Earlier kinds win at the same start: markdown links, then autolinks, then bare forms.
  const order: LinkKind[] = ["markdown", "autolink", "url", "www", "email"];
  found.sort((a, b) => a.from - b.from || order.indexOf(a.kind) - order.indexOf(b.kind));
  const out: LinkSpan[] = [];
  const blocked = skip.union(new RangeSet(images));
  let end = -1;
  for (const l of found) {
    if (l.from < end || blocked.overlaps(l.from, l.to)) continue;
    out.push(l);
    end = l.to;
  }
  return out;
}

export type LinkTarget =
  | { kind: "app"; path: string }
  | { kind: "external"; url: string }
  | { kind: "mail"; url: string }
  | { kind: "none" };

/**
 * How a link target is followed. A path starting with `/` is in-app only when, resolved against
 * the app's origin, it stays there and comes back unchanged (so `//host`, `/\host` and paths
 * that normalise differently are refused).
 */
export function classifyTarget(target: string, origin: string): LinkTarget {
  const t = target.trim();
  if (t.startsWith("/")) {
    try {
      const url = new URL(t, origin);
      if (url.origin !== new URL(origin).origin) return { kind: "none" };
      const back = url.pathname + url.search + url.hash;
      return back === t ? { kind: "app", path: t } : { kind: "none" };
    } catch {
      return { kind: "none" };
    }
  }
  let url: URL;
  try {
    url = new URL(t);
  } catch {
    return { kind: "none" };
  }
  if (url.protocol === "http:" || url.protocol === "https:")
    return { kind: "external", url: url.href };
  if (url.protocol === "mailto:") return { kind: "mail", url: t };
  return { kind: "none" };
}

function isWebAddress(text: string): boolean {
  if (!/^https?:\/\/\S+$/i.test(text)) return false;
  try {
    const u = new URL(text);
    return (u.protocol === "http:" || u.protocol === "https:") && u.hostname !== "";
  } catch {
    return false;
  }
}

/**
 * The markdown link that pasting `pasted` over the selected text makes, or undefined when the
 * paste stays plain: only a web address over a single-line selection without brackets that is
 * not itself an address. Parentheses in the address are percent-encoded so the link stays whole.
 */
export function pasteAsLink(selected: string, pasted: string): string | undefined {
  const address = pasted.trim();
  if (!isWebAddress(address)) return undefined;
  if (selected.trim() === "" || /[\n\r[\]]/.test(selected) || isWebAddress(selected.trim()))
    return undefined;
  return "[" + selected + "](" + address.replace(/\(/g, "%28").replace(/\)/g, "%29") + ")";
}
