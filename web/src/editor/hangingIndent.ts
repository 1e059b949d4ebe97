import type { Range } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";

/**
 * Wrapped lines of list items continue under their text, not under their marker, in both
 * modes; measured in characters of the line's indentation and marker (task items, whose box
 * is a widget of its own width in Live Preview, keep the plain wrap). 6px is the line's own
 * left padding, which the inline style replaces.
 */
const PREFIX = /^(\s*)((?:[-*+]|\d{1,9}[.)])[ \t]+)(?!\[[ xX]\])/;

function decorations(view: EditorView): DecorationSet {
  const out: Range<Decoration>[] = [];
  const tabSize = view.state.tabSize;
  for (const { from, to } of view.visibleRanges) {
    for (let pos = from; pos <= to;) {
      const line = view.state.doc.lineAt(pos);
      const m = PREFIX.exec(line.text);
      if (m) {
        let width = 0;
        for (const c of m[0]) width += c === "\t" ? tabSize - (width % tabSize) : 1;
        out.push(
          Decoration.line({
            attributes: { style: `padding-left: calc(${width}ch + 6px); text-indent: -${width}ch` },
          }).range(line.from),
        );
      }
      pos = line.to + 1;
    }
  }
  return Decoration.set(out);
}

export const hangingIndent = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = decorations(view);
    }
    update(u: ViewUpdate) {
      if (u.docChanged || u.viewportChanged) this.decorations = decorations(u.view);
    }
  },
  { decorations: (p) => p.decorations },
);
