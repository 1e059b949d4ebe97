import type { Element, ElementContent, Root as HastRoot, RootContent as HastContent } from "hast";
import type {
  Image,
  Nodes,
  Parent,
  Paragraph,
  PhrasingContent,
  Root,
  RootContent,
  Text,
} from "mdast";
import rehypeSanitize from "rehype-sanitize";
import rehypeStringify from "rehype-stringify";
import remarkGfm from "remark-gfm";
import remarkParse from "remark-parse";
import remarkRehype from "remark-rehype";
import { unified } from "unified";
import { calloutHeader } from "./callouts";
import { removeComments } from "./comments";
import { highlights, type HighlightColour } from "./highlights";
import { imageAlt, imageSource } from "./images";
import { literalRegions } from "./math";
import {
  mentionDisplayText,
  mentionPath,
  mentions,
  mentionState,
  mentionTitle,
  TRASH_PATH,
  type Mention,
} from "./mentions";
import { RangeSet } from "./ranges";
import { renderSchema } from "./schema";
import { sections } from "./sections";
import type { TitleMap } from "./titles";

export interface RenderOptions {
  /** Without it mentions stay plain text. */
  titles?: TitleMap;
}

/**
 * Placeholders keep TeX, mentions and highlight marks away from the markdown parser: each is a
 * private-use pair U+E000 … U+E001 around its index. Those two characters in the input are
 * replaced by U+FFFD first, so nothing written can forge one.
 */
type Held =
  | { kind: "math"; source: string; display: boolean; tex: string }
  | { kind: "mention"; source: string; mention: Mention }
  | { kind: "hl-open"; source: string; colour?: HighlightColour }
  | { kind: "hl-close"; source: string };

const OPEN = "\uE000";
const CLOSE = "\uE001";
const TOKEN = /\uE000([0-9a-z]+)\uE001/g;

function hold(text: string, titles: TitleMap | undefined): { text: string; held: Held[] } {
  const lit = literalRegions(text);
  const cuts: { from: number; to: number; held: Held }[] = lit.math.map((m) => ({
    from: m.from,
    to: m.to,
    held: { kind: "math", source: text.slice(m.from, m.to), display: m.display, tex: m.tex },
  }));
  const found = titles ? mentions(text, lit.all) : [];
  for (const m of found)
    cuts.push({
      from: m.from,
      to: m.to,
      held: { kind: "mention", source: text.slice(m.from, m.to), mention: m },
    });
  const skip = lit.all.union(new RangeSet(found.map((m) => ({ from: m.from, to: m.to }))));
  for (const h of highlights(text, skip)) {
    cuts.push({
      from: h.from,
      to: h.textFrom,
      held: { kind: "hl-open", source: text.slice(h.from, h.textFrom), colour: h.colour },
    });
    cuts.push({ from: h.textTo, to: h.to, held: { kind: "hl-close", source: "==" } });
  }
  cuts.sort((a, b) => a.from - b.from);
  const held: Held[] = [];
  let out = "";
  let at = 0;
  for (const c of cuts) {
    if (c.from < at) continue;
    out += text.slice(at, c.from) + OPEN + held.length.toString(36) + CLOSE;
    held.push(c.held);
    at = c.to;
  }
  return { text: out + text.slice(at), held };
}

function restore(value: string, held: Held[]): string {
  return value.replace(TOKEN, (whole, n: string) => held[parseInt(n, 36)]?.source ?? whole);
}

// Nodes of our own, turned into elements by their `data.hName`.
interface Token {
  type: "qvToken";
  index: number;
}
type Phrasing = PhrasingContent | Token;

function el(
  hName: string,
  hProperties: Record<string, unknown>,
  children: Phrasing[] = [],
): PhrasingContent {
  return {
    type: "emphasis",
    children: children as PhrasingContent[],
    data: { hName, hProperties: hProperties as never },
  };
}

function splitTokens(node: Text): Phrasing[] {
  const out: Phrasing[] = [];
  let at = 0;
  for (const m of node.value.matchAll(TOKEN)) {
    if (m.index! > at) out.push({ type: "text", value: node.value.slice(at, m.index) });
    out.push({ type: "qvToken", index: parseInt(m[1], 36) });
    at = m.index! + m[0].length;
  }
  if (out.length === 0) return [node];
  if (at < node.value.length) out.push({ type: "text", value: node.value.slice(at) });
  return out;
}

interface Context {
  held: Held[];
  titles?: TitleMap;
  inLink: boolean;
}

function mentionNode(m: Mention, titles: TitleMap): PhrasingContent {
  const display = mentionDisplayText(m, titles);
  const state = mentionState(m, titles);
  const title = mentionTitle(m, titles) ?? display;
  const text: Text = { type: "text", value: display };
  if (state === "live" || state === "trashed") {
    return {
      type: "link",
      url: state === "live" ? mentionPath(m) : TRASH_PATH,
      children: [text],
      data: {
        hProperties: {
          className: state === "live" ? ["mention"] : ["mention", "mention-trashed"],
          dataNoteId: m.target,
          title,
          ariaLabel: display,
        },
      },
    };
  }
  return el(
    "span",
    { className: ["mention", "mention-" + state], dataNoteId: m.target, title, ariaLabel: display },
    [text],
  );
}

/** Turns tokens into math, mentions and highlights within one list of siblings. */
function resolveTokens(children: Phrasing[], ctx: Context): Phrasing[] {
  const out: Phrasing[] = [];
  for (let i = 0; i < children.length; i++) {
    const c = children[i];
    if (c.type !== "qvToken") {
      out.push(c);
      continue;
    }
    const h = ctx.held[c.index];
    if (h.kind === "math" && !h.display) {
      out.push(
        el("span", { className: ["math", "math-inline"] }, [{ type: "text", value: h.tex }]),
      );
    } else if (h.kind === "mention" && ctx.titles && !ctx.inLink) {
      out.push(mentionNode(h.mention, ctx.titles));
    } else if (h.kind === "hl-open") {
      const close = children.findIndex(
        (d, j) => j > i && d.type === "qvToken" && ctx.held[d.index].kind === "hl-close",
      );
      if (close < 0) {
        out.push({ type: "text", value: h.source });
        continue;
      }
      const inner = resolveTokens(children.slice(i + 1, close), ctx);
      out.push(el("mark", { className: h.colour ? ["hl", "hl-" + h.colour] : ["hl"] }, inner));
      i = close;
    } else {
      out.push({ type: "text", value: h.source });
    }
  }
  return out;
}

/** `<u>` … `</u>` raw HTML pairs among siblings become underline; other raw HTML is dropped later. */
function underline(children: Phrasing[]): Phrasing[] {
  const out: Phrasing[] = [];
  for (let i = 0; i < children.length; i++) {
    const c = children[i];
    if (c.type === "html" && /^<u>$/i.test(c.value.trim())) {
      const close = children.findIndex(
        (d, j) => j > i && d.type === "html" && /^<\/u>$/i.test(d.value.trim()),
      );
      if (close > 0) {
        out.push(el("u", {}, underline(children.slice(i + 1, close))));
        i = close;
        continue;
      }
    }
    out.push(c);
  }
  return out;
}

function imageNode(img: Image): PhrasingContent {
  const source = imageSource(img.url);
  const size = imageAlt(img.alt ?? "");
  if (!source) return { type: "text", value: size.alt };
  const props: Record<string, unknown> = {
    loading: "lazy",
    referrerPolicy: "no-referrer",
    decoding: "async",
  };
  if (size.width !== undefined) props.width = String(size.width);
  if (size.height !== undefined) props.height = String(size.height);
  if (source.kind === "file") props.dataFileId = source.fileId;
  return {
    ...img,
    url: source.kind === "https" ? source.url : "",
    alt: size.alt,
    data: { hProperties: props as never },
  };
}

function phrasing(children: PhrasingContent[], ctx: Context): PhrasingContent[] {
  let list: Phrasing[] = [];
  for (const c of children) {
    if (c.type === "text") list.push(...splitTokens(c));
    else if (c.type === "image") list.push(imageNode(c));
    else {
      if ("children" in c) {
        const inner = {
          ...ctx,
          inLink: ctx.inLink || c.type === "link" || c.type === "linkReference",
        };
        (c as Parent).children = phrasing(
          (c as Parent).children as PhrasingContent[],
          inner,
        ) as never;
      }
      list.push(c);
    }
  }
  list = underline(list);
  return resolveTokens(list, ctx) as PhrasingContent[];
}

const INLINE_ID = /[ \t]\^([A-Za-z0-9-]{1,40})[ \t]*$/;
const OWN_ID = /^\^([A-Za-z0-9-]{1,40})$/;

function setBlockId(node: Nodes, id: string) {
  const data = (node.data ??= {});
  data.hProperties = { ...(data.hProperties ?? {}), dataBlockId: id };
}

/** Takes a trailing ` ^id` off the last text of a paragraph or heading. */
function takeInlineId(node: Paragraph | { children: PhrasingContent[] }): string | undefined {
  const last = node.children[node.children.length - 1];
  if (!last || last.type !== "text") return undefined;
  const m = INLINE_ID.exec(last.value);
  if (!m) return undefined;
  last.value = last.value.slice(0, m.index).replace(/[ \t]+$/, "");
  if (last.value === "") node.children.pop();
  return m[1];
}

function blockMathSplit(p: Paragraph, ctx: Context): RootContent[] {
  const out: RootContent[] = [];
  let run: PhrasingContent[] = [];
  const flush = () => {
    const first = run[0];
    if (first?.type === "text") first.value = first.value.replace(/^\s+/, "");
    const last = run[run.length - 1];
    if (last?.type === "text") last.value = last.value.replace(/\s+$/, "");
    run = run.filter((n) => n.type !== "text" || n.value !== "");
    if (run.length) out.push({ ...p, children: run });
    run = [];
  };
  for (const c of p.children) {
    if (c.type === "text") {
      for (const piece of splitTokens(c)) {
        const h = piece.type === "qvToken" ? ctx.held[piece.index] : undefined;
        if (h && h.kind === "math" && h.display) {
          flush();
          out.push({
            type: "paragraph",
            children: [{ type: "text", value: h.tex }],
            data: { hName: "div", hProperties: { className: ["math", "math-display"] } },
          });
        } else if (piece.type === "qvToken") {
          run.push({ type: "text", value: OPEN + piece.index.toString(36) + CLOSE });
        } else run.push(piece as PhrasingContent);
      }
    } else run.push(c);
  }
  flush();
  return out;
}

function calloutOf(quote: Extract<RootContent, { type: "blockquote" }>): RootContent | undefined {
  const first = quote.children[0];
  if (!first || first.type !== "paragraph") return undefined;
  const head = first.children[0];
  if (!head || head.type !== "text") return undefined;
  const nl = head.value.indexOf("\n");
  const header = calloutHeader(nl < 0 ? head.value : head.value.slice(0, nl));
  if (!header) return undefined;

  // The title is the first line's phrasing; what follows the line break starts the body.
  const titleNodes: PhrasingContent[] = [];
  const bodyNodes: PhrasingContent[] = [];
  let inBody = false;
  first.children.forEach((c, i) => {
    if (inBody) return void bodyNodes.push(c);
    let v: PhrasingContent = c;
    if (i === 0 && c.type === "text") v = { ...c, value: c.value.slice(header.markerLength) };
    if (v.type === "text" && v.value.includes("\n")) {
      const k = v.value.indexOf("\n");
      titleNodes.push({ ...v, value: v.value.slice(0, k) });
      bodyNodes.push({ ...v, value: v.value.slice(k + 1) });
      inBody = true;
    } else if (v.type === "break") inBody = true;
    else titleNodes.push(v);
  });
  const titled = titleNodes.some((n) => n.type !== "text" || n.value.trim() !== "");
  const title = titled ? titleNodes : [{ type: "text" as const, value: header.title }];
  const foldable = header.fold !== undefined;
  const body: RootContent[] = [];
  if (bodyNodes.some((n) => n.type !== "text" || n.value.trim() !== ""))
    body.push({ type: "paragraph", children: bodyNodes });
  body.push(...quote.children.slice(1));
  const props: Record<string, unknown> = {
    className: ["callout", "callout-" + header.type],
    dataCallout: header.type,
  };
  if (header.fold === "open") props.open = true;
  if (quote.data?.hProperties?.dataBlockId) props.dataBlockId = quote.data.hProperties.dataBlockId;
  return {
    type: "blockquote",
    children: [
      {
        type: "paragraph",
        children: title,
        data: {
          hName: foldable ? "summary" : "div",
          hProperties: { className: ["callout-title"] },
        },
      },
      {
        type: "blockquote",
        children: body as never,
        data: { hName: "div", hProperties: { className: ["callout-content"] } },
      },
    ],
    data: { hName: foldable ? "details" : "div", hProperties: props as never },
  };
}

function blocks(parent: Parent, ctx: Context, source: string) {
  const out: RootContent[] = [];
  for (const node of parent.children as RootContent[]) {
    if (node.type === "paragraph") {
      const own =
        node.children.length === 1 && node.children[0].type === "text"
          ? OWN_ID.exec(node.children[0].value.trim())
          : null;
      const prev = out[out.length - 1];
      if (own && prev) {
        setBlockId(prev, own[1]);
        continue;
      }
      const id = takeInlineId(node);
      const parts = blockMathSplit(node, ctx);
      for (const p of parts)
        if (p.type === "paragraph" && !p.data?.hName) p.children = phrasing(p.children, ctx);
      if (id && parts.length) setBlockId(parts[parts.length - 1], id);
      out.push(...parts);
      continue;
    }
    if (node.type === "heading") {
      const id = takeInlineId(node);
      node.children = phrasing(node.children, ctx);
      if (id) setBlockId(node, id);
    } else if (node.type === "tableCell") {
      node.children = phrasing(node.children, ctx);
    } else if (node.type === "list" && node.ordered) {
      for (const item of node.children) {
        const at = item.position?.start.offset;
        const m = at !== undefined ? /^\s*(\d{1,9})/.exec(source.slice(at, at + 12)) : null;
        if (m)
          (item.data ??= {}).hProperties = {
            ...(item.data?.hProperties ?? {}),
            value: Number(m[1]),
          } as never;
      }
    }
    if ("children" in node) blocks(node as Parent, ctx, source);
    if (node.type === "listItem") {
      const first = node.children[0];
      const id = first?.data?.hProperties?.dataBlockId;
      if (first && id && first.type === "paragraph") {
        delete first.data!.hProperties!.dataBlockId;
        setBlockId(node, id as string);
      }
    }
    if (node.type === "blockquote") {
      const callout = calloutOf(node);
      if (callout) {
        out.push(callout);
        continue;
      }
    }
    out.push(node);
  }
  parent.children = out as never;
}

/** Whatever placeholder survived (in addresses, alt texts, code, raw HTML) goes back as written. */
function restoreAll(node: Nodes, held: Held[]) {
  const n = node as unknown as Record<string, unknown>;
  for (const key of ["value", "url", "alt", "title"]) {
    if (typeof n[key] === "string" && (n[key] as string).includes(OPEN))
      n[key] = restore(n[key] as string, held);
  }
  if ("children" in node) for (const c of node.children) restoreAll(c as Nodes, held);
}

const SAFE_ID_PREFIX = "user-content-";

/** Rules the safe list cannot say: image sources, protocol-relative links, new-window links, ids. */
function afterSanitize(tree: HastRoot) {
  const visit = (parent: HastRoot | Element) => {
    parent.children = parent.children.filter((c: HastContent | ElementContent) => {
      if (c.type !== "element") return true;
      const p = c.properties;
      if (typeof p.id === "string" && !p.id.startsWith(SAFE_ID_PREFIX)) delete p.id;
      if (c.tagName === "img") {
        if (p.dataFileId) delete p.src;
        else if (typeof p.src !== "string" || !/^https:\/\//i.test(p.src)) return false;
      }
      if (c.tagName === "a" && typeof p.href === "string") {
        const bare = p.href
          .replace(/%5c/gi, "\\")
          .replace(/%2f/gi, "/")
          .replace(/%(?:[01][0-9a-f]|20|7f)/gi, "")
          // eslint-disable-next-line no-control-regex
          .replace(/[\x00-\x20\x7f]/g, "");
        if (/^[/\\]{2}/.test(bare)) delete p.href;
        else if (/^https?:/i.test(bare)) {
          p.target = "_blank";
          p.rel = ["noopener", "noreferrer", "nofollow"];
        }
      }
      visit(c);
      return true;
    });
  };
  visit(tree);
}

const parser = unified().use(remarkParse).use(remarkGfm);

/** Moves every position of a section's tree to where the section sits in the whole text. */
function shiftPositions(node: Nodes, offset: number, lines: number) {
  // Each node of a fresh parse has points of its own, so they can be moved in place.
  for (const point of node.position ? [node.position.start, node.position.end] : []) {
    point.line += lines;
    point.offset = (point.offset ?? 0) + offset;
  }
  if ("children" in node) for (const c of node.children) shiftPositions(c as Nodes, offset, lines);
}

/**
 * Section trees by their text, as parsed on their own (positions from the section's start).
 * A section parses the same wherever it stands (see sections.ts), so after an edit only the
 * sections whose text changed are parsed again; the others are copied from here. Entries are
 * never handed out: callers change trees in place, so each use gets its own copy.
 */
const sectionTrees = new Map<string, Root>();
const SECTION_TREES_KEPT = 256;

function sectionTree(source: string): Root {
  const kept = sectionTrees.get(source);
  if (kept) {
    // Most recently used last, so the oldest go first.
    sectionTrees.delete(source);
    sectionTrees.set(source, kept);
    return structuredClone(kept);
  }
  const tree = parser.parse(source);
  sectionTrees.set(source, structuredClone(tree));
  if (sectionTrees.size > SECTION_TREES_KEPT)
    sectionTrees.delete(sectionTrees.keys().next().value as string);
  return tree;
}

/** Forgets the kept section trees and HTML (benchmarks measure a first render with it). */
export function forgetSectionTrees() {
  sectionTrees.clear();
  sectionHtml.clear();
}

/** The document tree, parsed section by section (see sections.ts) so long notes stay linear. */
export function parseMarkdown(text: string, sectionLength?: number): Root {
  const parts = sections(text, sectionLength);
  if (parts.length === 1) return parser.parse(text);
  const root: Root = { type: "root", children: [] };
  for (const part of parts) {
    const tree = sectionTree(text.slice(part.from, part.to));
    shiftPositions(tree, part.from, part.line - 1);
    root.children.push(...tree.children);
  }
  return root;
}

function parseTree(markdown: string, options: RenderOptions): { tree: Root; held: Held[] } {
  const cleaned = removeComments(markdown.replace(/[\uE000\uE001]/g, "\uFFFD"));
  const { text, held } = hold(cleaned, options.titles);
  const tree = parseMarkdown(text);
  const ctx: Context = { held, titles: options.titles, inLink: false };
  blocks(tree, ctx, text);
  restoreAll(tree, held);
  return { tree, held };
}

/** A block id given to a fence lands on its `code`; the block is the `pre` around it. */
function fenceIds(tree: HastRoot) {
  const visit = (parent: HastRoot | Element) => {
    for (const c of parent.children) {
      if (c.type !== "element") continue;
      const code =
        c.tagName === "pre"
          ? c.children.find((k): k is Element => k.type === "element" && k.tagName === "code")
          : undefined;
      if (code && code.properties.dataBlockId !== undefined) {
        c.properties.dataBlockId = code.properties.dataBlockId;
        delete code.properties.dataBlockId;
      }
      visit(c);
    }
  };
  visit(tree);
}

const toHtml = unified()
  .use(remarkRehype, { clobberPrefix: SAFE_ID_PREFIX })
  .use(() => fenceIds)
  .use(rehypeSanitize, renderSchema)
  .use(() => afterSanitize)
  .use(rehypeStringify);

function htmlOf(tree: Root, unwrapParagraph: boolean): string {
  const hast = toHtml.runSync(tree) as HastRoot;
  if (unwrapParagraph) {
    const meaningful = hast.children.filter((c) => !(c.type === "text" && c.value.trim() === ""));
    if (
      meaningful.length === 1 &&
      meaningful[0].type === "element" &&
      meaningful[0].tagName === "p"
    ) {
      hast.children = meaningful[0].children as HastContent[];
    }
  }
  return toHtml.stringify(hast);
}

/**
 * The HTML of a section by what decides it: its text with placeholders, what each placeholder
 * holds and, for mentions, what the titles say of their notes. A section renders the same on its
 * own as in place, and the whole document's HTML is its sections' HTML joined by line breaks
 * (the break the tree-to-HTML step puts between top-level blocks), so after an edit only the
 * sections whose key changed are rendered again.
 */
const sectionHtml = new Map<string, string>();
const SECTION_HTML_KEPT = 1024;
/** Short enough that re-rendering the one section an edit touches stays within a frame or two. */
const SECTION_LENGTH = 4096;

function sectionKey(source: string, held: Held[], titles: TitleMap | undefined): string {
  let key = source;
  for (const m of source.matchAll(TOKEN)) {
    const h = held[parseInt(m[1], 36)];
    if (!h) continue;
    key += "\u0000" + h.kind + "\u0000" + h.source;
    if (h.kind === "mention")
      key += "\u0000" + JSON.stringify(titles?.get(h.mention.target) ?? null);
  }
  return key;
}

function renderSection(source: string, held: Held[], titles: TitleMap | undefined): string {
  const key = sectionKey(source, held, titles);
  const kept = sectionHtml.get(key);
  if (kept !== undefined) {
    sectionHtml.delete(key);
    sectionHtml.set(key, kept);
    return kept;
  }
  const tree = sectionTree(source);
  blocks(tree, { held, titles, inLink: false }, source);
  restoreAll(tree, held);
  const html = htmlOf(tree, false);
  sectionHtml.set(key, html);
  if (sectionHtml.size > SECTION_HTML_KEPT)
    sectionHtml.delete(sectionHtml.keys().next().value as string);
  return html;
}

/** A block id on a line of its own names the block before it, which may be in another section. */
const OWN_ID_LINE = /\^[A-Za-z0-9-]{1,40}[ \t]*(?:\r?\n|$)/y;

function startsWithOwnId(text: string, at: number): boolean {
  OWN_ID_LINE.lastIndex = at;
  return OWN_ID_LINE.test(text);
}

/** The whole document as one tree: what `render` gives, without the kept sections. */
export function renderWhole(markdown: string, options: RenderOptions = {}): string {
  return htmlOf(parseTree(markdown, options).tree, false);
}

/** Safe HTML of a note's markdown. Math and diagrams are filled in once it is on the page. */
export function render(markdown: string, options: RenderOptions = {}): string {
  const cleaned = removeComments(markdown.replace(/[\uE000\uE001]/g, "\uFFFD"));
  const { text, held } = hold(cleaned, options.titles);
  const parts = sections(text, SECTION_LENGTH);
  if (parts.length === 1 || parts.some((p, i) => i > 0 && startsWithOwnId(text, p.from)))
    return renderWhole(markdown, options);
  return parts.map((p) => renderSection(text.slice(p.from, p.to), held, options.titles)).join("\n");
}

/** As `render`, without the paragraph element when the whole result is one paragraph. */
export function renderInline(markdown: string, options: RenderOptions = {}): string {
  return htmlOf(parseTree(markdown, options).tree, true);
}
