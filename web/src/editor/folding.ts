import {
  foldEffect,
  foldedRanges,
  foldGutter,
  foldService,
  unfoldEffect,
} from "@codemirror/language";
import type { EditorState, Extension } from "@codemirror/state";
import { EditorView, ViewPlugin } from "@codemirror/view";
import { calloutHeader } from "../markdown/callouts";

/**
 * Fold ranges: a heading folds to the next heading of the same or a higher level, a list item
 * folds its nested children, a callout folds its body. Fences are respected for headings.
 */

const HEADING = /^ {0,3}(#{1,6})(?:[ \t]|$)/;
const LIST_ITEM = /^([ \t]*)(?:[-*+]|\d{1,9}[.)])(?:[ \t]|$)/;
const QUOTE = /^ {0,3}>/;
const FENCE = /^ {0,3}(`{3,}|~{3,})/;

function indentOf(text: string, tabSize: number): number {
  let n = 0;
  for (const c of text) {
    if (c === " ") n++;
    else if (c === "\t") n += tabSize - (n % tabSize);
    else break;
  }
  return n;
}

export function headingFold(
  state: EditorState,
  lineStart: number,
): { from: number; to: number } | null {
  const line = state.doc.lineAt(lineStart);
  const m = HEADING.exec(line.text);
  if (!m) return null;
  const level = m[1].length;
  let end = line.to;
  let fence: string | null = null;
  for (let n = line.number + 1; n <= state.doc.lines; n++) {
    const l = state.doc.line(n);
    const f = FENCE.exec(l.text);
    if (f) fence = fence === null ? f[1][0] : fence === f[1][0] ? null : fence;
    else if (fence === null) {
      const h = HEADING.exec(l.text);
      if (h && h[1].length <= level) break;
    }
    if (l.text.trim() !== "") end = l.to;
  }
  return end > line.to ? { from: line.to, to: end } : null;
}

export function listFold(
  state: EditorState,
  lineStart: number,
): { from: number; to: number } | null {
  const line = state.doc.lineAt(lineStart);
  const m = LIST_ITEM.exec(line.text);
  if (!m) return null;
  const base = indentOf(m[1], state.tabSize);
  let end = line.to;
  for (let n = line.number + 1; n <= state.doc.lines; n++) {
    const l = state.doc.line(n);
    if (l.text.trim() === "") continue;
    if (indentOf(l.text, state.tabSize) <= base) break;
    end = l.to;
  }
  return end > line.to ? { from: line.to, to: end } : null;
}

export function calloutFold(
  state: EditorState,
  lineStart: number,
): { from: number; to: number } | null {
  const line = state.doc.lineAt(lineStart);
  const q = /^ {0,3}>[ \t]?/.exec(line.text);
  if (!q || !calloutHeader(line.text.slice(q[0].length))) return null;
  if (line.number > 1 && QUOTE.test(state.doc.line(line.number - 1).text)) return null;
  let end = line.to;
  for (let n = line.number + 1; n <= state.doc.lines && QUOTE.test(state.doc.line(n).text); n++)
    end = state.doc.line(n).to;
  return end > line.to ? { from: line.to, to: end } : null;
}

export interface FoldOptions {
  headings: boolean;
  lists: boolean;
}

export function noteFolding(o: FoldOptions): Extension[] {
  return [
    foldService.of(
      (state, from) =>
        calloutFold(state, from) ??
        (o.headings ? headingFold(state, from) : null) ??
        (o.lists ? listFold(state, from) : null),
    ),
    foldGutter({
      markerDOM(open) {
        const span = document.createElement("span");
        span.className = "cm-fold-marker" + (open ? "" : " cm-folded");
        span.textContent = open ? "⌄" : "›";
        return span;
      },
    }),
    startFolded,
  ];
}

export function toggleCalloutFold(view: EditorView, pos: number): void {
  const range = calloutFold(view.state, view.state.doc.lineAt(pos).from);
  if (!range) return;
  let folded = false;
  foldedRanges(view.state).between(range.from, range.to, (from, to) => {
    if (from === range.from && to === range.to) folded = true;
  });
  view.dispatch({ effects: (folded ? unfoldEffect : foldEffect).of(range) });
}

/** Callouts written with `-` start folded when a document is opened. */
const startFolded = ViewPlugin.define((view) => {
  queueMicrotask(() => {
    const effects = [];
    for (let n = 1; n <= view.state.doc.lines; n++) {
      const line = view.state.doc.line(n);
      if (!/^ {0,3}>[ \t]?\[![A-Za-z0-9_-]{1,40}\]-/.test(line.text)) continue;
      const range = calloutFold(view.state, line.from);
      if (range) effects.push(foldEffect.of(range));
    }
    if (effects.length && view.dom.isConnected) view.dispatch({ effects });
  });
  return {};
});
