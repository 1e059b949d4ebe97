import { HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import type { Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { tags as t } from "@lezer/highlight";
import { dialectTags } from "./syntax";

/** The editor's look: 16 px text at 1.5, heading sizes, the dialect's colours. */

export const noteHighlight = HighlightStyle.define([
  { tag: t.heading1, fontSize: "2em", fontWeight: "700" },
  { tag: t.heading2, fontSize: "1.6em", fontWeight: "700" },
  { tag: t.heading3, fontSize: "1.37em", fontWeight: "650" },
  { tag: t.heading4, fontSize: "1.25em", fontWeight: "650" },
  { tag: t.heading5, fontSize: "1.12em", fontWeight: "600" },
  { tag: t.heading6, fontWeight: "600" },
  { tag: t.emphasis, fontStyle: "italic" },
  { tag: t.strong, fontWeight: "700" },
  { tag: t.strikethrough, textDecoration: "line-through" },
  { tag: t.monospace, fontFamily: "var(--mono, ui-monospace, monospace)", fontSize: "0.92em" },
  { tag: [t.processingInstruction, t.meta], color: "var(--muted, #8a8f98)" },
  { tag: t.link, color: "var(--accent, #5b5bd6)" },
  { tag: t.url, color: "var(--accent, #5b5bd6)", textDecoration: "underline" },
  { tag: t.quote, color: "var(--muted, #6b7280)" },
  { tag: t.comment, color: "var(--muted, #8a8f98)", fontStyle: "italic" },
  {
    tag: dialectTags.math,
    fontFamily: "var(--mono, ui-monospace, monospace)",
    color: "var(--accent, #5b5bd6)",
  },
  { tag: dialectTags.mention, color: "var(--accent, #5b5bd6)" },
  // Tokens of code inside fences; the colours are the theme's (markdown.css).
  {
    tag: [t.keyword, t.controlKeyword, t.moduleKeyword, t.operatorKeyword],
    color: "var(--code-keyword)",
  },
  { tag: [t.string, t.special(t.string), t.regexp, t.attributeValue], color: "var(--code-string)" },
  { tag: [t.number, t.bool, t.null, t.atom], color: "var(--code-number)" },
  { tag: [t.function(t.variableName), t.function(t.propertyName)], color: "var(--code-function)" },
  { tag: [t.typeName, t.className, t.tagName, t.namespace], color: "var(--code-type)" },
  { tag: [t.propertyName, t.attributeName], color: "var(--code-property)" },
]);

export function noteTheme(o: { readableLineLength: boolean; compact: boolean }): Extension {
  return [
    syntaxHighlighting(noteHighlight),
    EditorView.theme({
      "&": { fontSize: "16px", backgroundColor: "transparent", color: "var(--text, inherit)" },
      ".cm-content": {
        lineHeight: "1.5",
        fontFamily: "inherit",
        minHeight: o.compact ? "4em" : "50vh",
        ...(o.readableLineLength ? { maxWidth: "764px", margin: "0 auto" } : {}),
      },
      ".cm-scroller": { fontFamily: "inherit" },
      "&.cm-focused": { outline: "none" },
      ".cm-link-text": {
        color: "var(--accent, #5b5bd6)",
        textDecoration: "underline",
        cursor: "pointer",
      },
      ".cm-search-count": { margin: "0 0.5em", fontSize: "0.9em" },
      ".cm-underline": { textDecoration: "underline" },
      ".cm-block-id": { fontSize: "0.75em", opacity: "0.55" },
      ".cm-dialect-comment": { opacity: "0.55", fontStyle: "italic" },
      ".cm-bullet": {
        display: "inline-block",
        width: "1ch",
        textAlign: "center",
        color: "var(--muted, #8a8f98)",
      },
      ".cm-task": { margin: "0 0.35em 0 0", verticalAlign: "middle", cursor: "pointer" },
      ".cm-task-done": { textDecoration: "line-through", opacity: "0.7" },
      ".cm-rule": {
        border: "none",
        borderTop: "1px solid var(--border, #d0d4da)",
        margin: "0.6em 0",
        display: "inline-block",
        width: "100%",
      },
      ".cm-image": { maxWidth: "100%", height: "auto", verticalAlign: "bottom" },
      ".cm-math-block, .cm-diagram, .cm-table": { padding: "0.25em 0", cursor: "text" },
      ".cm-callout": {
        borderLeft: "4px solid var(--callout, #5b8def)",
        paddingLeft: "0.8em",
        background: "color-mix(in srgb, var(--callout, #5b8def) 9%, transparent)",
      },
      ".cm-callout-first": { fontWeight: "600", color: "var(--callout, #5b8def)" },
      ".cm-callout-marker::before": { content: "var(--callout-icon, 'ℹ')", marginRight: "0.4em" },
      ".cm-callout-fold": {
        border: "none",
        background: "none",
        color: "inherit",
        cursor: "pointer",
        padding: "0 0.2em",
      },
      ".cm-fold-marker": { opacity: "0", cursor: "pointer", padding: "0 0.2em" },
      ".cm-gutterElement:hover .cm-fold-marker, .cm-fold-marker.cm-folded": { opacity: "1" },
      ".cm-gutters": { backgroundColor: "transparent", border: "none" },
      ".block-flash": { animation: "qv-block-flash 1.8s ease-out" },
    }),
  ];
}
