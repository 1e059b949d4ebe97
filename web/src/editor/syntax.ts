import type { Input } from "@lezer/common";
import type {
  BlockContext,
  DelimiterType,
  InlineContext,
  Line,
  MarkdownConfig,
} from "@lezer/markdown";
import { tags as t, Tag } from "@lezer/highlight";
import { blockMathAt, inlineMathAt } from "../markdown/math";
import { parseMentionBody } from "../markdown/mentions";

/**
 * The note dialect as Lezer markdown extensions: mentions, highlights, `%%` comments, inline
 * and block math and block ids. The scanning rules are the shared ones of `src/markdown`.
 */

export const dialectTags = {
  mention: Tag.define(t.link),
  highlight: Tag.define(),
  comment: t.comment,
  math: Tag.define(t.string),
  blockId: Tag.define(t.meta),
};

const AT = 64;
const BRACKET = 91;
const EQUALS = 61;
const DOLLAR = 36;
const PERCENT = 37;
const CARET = 94;

/** Adds `name` over from..to, with `<name>Mark`s on its first `open` characters and its last. */
function addEnclosed(cx: InlineContext, name: string, from: number, to: number, open: number) {
  const mark = name + "Mark";
  return cx.addElement(
    cx.elt(name, from, to, [cx.elt(mark, from, from + open), cx.elt(mark, to - 1, to)]),
  );
}

const Mention: MarkdownConfig = {
  defineNodes: [
    { name: "Mention", style: dialectTags.mention },
    { name: "MentionMark", style: t.processingInstruction },
  ],
  parseInline: [
    {
      name: "Mention",
      before: "Link",
      parse(cx: InlineContext, next: number, pos: number) {
        if (next !== AT || cx.char(pos + 1) !== BRACKET) return -1;
        if (pos > cx.offset && /[\p{L}\p{N}_]/u.test(cx.slice(pos - 1, pos))) return -1;
        const rest = cx.slice(pos + 2, Math.min(cx.end, pos + 2 + 400));
        const close = rest.indexOf("]");
        if (close < 0 || !parseMentionBody(rest.slice(0, close))) return -1;
        return addEnclosed(cx, "Mention", pos, pos + 2 + close + 1, 2);
      },
    },
  ],
};

const HighlightDelim: DelimiterType = { resolve: "Highlight", mark: "HighlightMark" };

const Highlight: MarkdownConfig = {
  defineNodes: [
    { name: "Highlight", style: dialectTags.highlight },
    { name: "HighlightMark", style: t.processingInstruction },
  ],
  parseInline: [
    {
      name: "Highlight",
      parse(cx, next, pos) {
        if (next !== EQUALS || cx.char(pos + 1) !== EQUALS || cx.char(pos + 2) === EQUALS)
          return -1;
        if (cx.char(pos - 1) === EQUALS) return -1;
        const before = cx.slice(pos - 1, pos);
        const after = cx.slice(pos + 2, pos + 3);
        const spaceBefore = /\s|^$/.test(before);
        const spaceAfter = /\s|^$/.test(after);
        return cx.addDelimiter(HighlightDelim, pos, pos + 2, !spaceAfter, !spaceBefore);
      },
      after: "Emphasis",
    },
  ],
};

const Comment: MarkdownConfig = {
  defineNodes: [{ name: "DialectComment", style: dialectTags.comment }],
  parseInline: [
    {
      name: "DialectComment",
      parse(cx, next, pos) {
        if (next !== PERCENT || cx.char(pos + 1) !== PERCENT) return -1;
        const close = cx.slice(pos + 2, cx.end).indexOf("%%");
        if (close < 0) return -1;
        return cx.addElement(cx.elt("DialectComment", pos, pos + 2 + close + 2));
      },
    },
  ],
};

const InlineMath: MarkdownConfig = {
  defineNodes: [
    { name: "InlineMath", style: dialectTags.math },
    { name: "InlineMathMark", style: t.processingInstruction },
  ],
  parseInline: [
    {
      name: "InlineMath",
      before: "Escape",
      parse(cx, next, pos) {
        if (next !== DOLLAR || cx.char(pos + 1) === DOLLAR || cx.char(pos - 1) === DOLLAR)
          return -1;
        let backslashes = 0;
        for (let p = pos - 1; p >= cx.offset && cx.char(p) === 92; p--) backslashes++;
        if (backslashes % 2 === 1) return -1;
        const text = cx.slice(pos, Math.min(cx.end, pos + 4000));
        const span = inlineMathAt(text, 0);
        if (!span) return -1;
        return addEnclosed(cx, "InlineMath", pos, pos + span.to, 1);
      },
    },
  ],
};

// The block parser reads ahead in the document to find the closing `$$`; Lezer gives block
// parsers one line at a time, so the input is taken from the context (present in every release
// of the parser, though not in its typings). Without it only one-line blocks are recognised.
function inputOf(cx: BlockContext): Input | undefined {
  const input = (cx as unknown as { input?: Input }).input;
  return input && typeof input.read === "function" ? input : undefined;
}

const BlockMath: MarkdownConfig = {
  defineNodes: [
    { name: "BlockMath", block: true, style: dialectTags.math },
    { name: "BlockMathMark", style: t.processingInstruction },
  ],
  parseBlock: [
    {
      name: "BlockMath",
      before: "FencedCode",
      parse(cx: BlockContext, line: Line) {
        if (
          line.indent - line.baseIndent > 3 ||
          line.next !== DOLLAR ||
          line.text.charCodeAt(line.pos + 1) !== DOLLAR
        )
          return false;
        const start = cx.lineStart + line.pos;
        const input = inputOf(cx);
        const ahead = input
          ? input.read(start, Math.min(input.length, start + 12_100))
          : line.text.slice(line.pos);
        const span = blockMathAt(ahead, 0);
        if (!span) return false;
        const end = start + span.to;
        const closeFrom = start + ahead.lastIndexOf("$$", span.to);
        while (cx.lineStart + line.text.length < end) if (!cx.nextLine()) break;
        cx.addElement(
          cx.elt("BlockMath", start, end, [
            cx.elt("BlockMathMark", start, start + 2),
            cx.elt("BlockMathMark", closeFrom, closeFrom + 2),
          ]),
        );
        cx.nextLine();
        return true;
      },
    },
  ],
};

const BlockId: MarkdownConfig = {
  defineNodes: [{ name: "BlockId", style: dialectTags.blockId }],
  parseInline: [
    {
      name: "BlockId",
      parse(cx, next, pos) {
        if (next !== CARET) return -1;
        const before = cx.slice(pos - 1, pos);
        if (pos > cx.offset && before !== " " && before !== "\t") return -1;
        const rest = cx.slice(pos, Math.min(cx.end, pos + 60));
        const m = /^\^[A-Za-z0-9-]{1,40}[ \t]*(?=\n|$)/.exec(rest);
        if (!m) return -1;
        const id = m[0].trimEnd();
        return cx.addElement(cx.elt("BlockId", pos, pos + id.length));
      },
    },
  ],
};

export const noteDialect: MarkdownConfig[] = [
  Mention,
  Highlight,
  Comment,
  InlineMath,
  BlockMath,
  BlockId,
];
