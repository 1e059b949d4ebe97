import { css } from "@codemirror/lang-css";
import { html } from "@codemirror/lang-html";
import { javascript } from "@codemirror/lang-javascript";
import { python } from "@codemirror/lang-python";
import { LanguageDescription, syntaxTree } from "@codemirror/language";
import { RangeSetBuilder, type Extension } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  ViewPlugin,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";

/**
 * Fenced code in the note editor, in both modes: each line of a fence gets the code-block look
 * (background, monospace), and the languages below are parsed inside it so their tokens take the
 * highlight colours. Other languages show as plain monospace text.
 */

export const codeLanguages: readonly LanguageDescription[] = [
  LanguageDescription.of({
    name: "JavaScript",
    alias: ["js", "javascript", "jsx", "mjs", "cjs"],
    support: javascript({ jsx: true }),
  }),
  LanguageDescription.of({
    name: "TypeScript",
    alias: ["ts", "typescript", "tsx"],
    support: javascript({ typescript: true, jsx: true }),
  }),
  LanguageDescription.of({ name: "CSS", alias: ["css"], support: css() }),
  LanguageDescription.of({ name: "HTML", alias: ["html", "htm", "xml", "svg"], support: html() }),
  LanguageDescription.of({ name: "Python", alias: ["py", "python"], support: python() }),
];

const lineMark = Decoration.line({ class: "cm-code-block" });
const firstMark = Decoration.line({ class: "cm-code-block cm-code-block-first" });
const lastMark = Decoration.line({ class: "cm-code-block cm-code-block-last" });
const onlyMark = Decoration.line({ class: "cm-code-block cm-code-block-first cm-code-block-last" });

function codeLines(view: EditorView): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  const doc = view.state.doc;
  let last = -1;
  for (const { from, to } of view.visibleRanges) {
    syntaxTree(view.state).iterate({
      from,
      to,
      enter(node) {
        if (node.name !== "FencedCode") return;
        const first = doc.lineAt(node.from).number;
        const end = doc.lineAt(node.to).number;
        const start = Math.max(first, doc.lineAt(from).number, last + 1);
        const stop = Math.min(end, doc.lineAt(to).number);
        for (let n = start; n <= stop; n++) {
          const line = doc.line(n);
          const mark =
            first === end ? onlyMark : n === first ? firstMark : n === end ? lastMark : lineMark;
          builder.add(line.from, line.from, mark);
          last = n;
        }
        return false;
      },
    });
  }
  return builder.finish();
}

const codeBlockLines = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = codeLines(view);
    }
    update(u: ViewUpdate) {
      if (u.docChanged || u.viewportChanged || syntaxTree(u.startState) !== syntaxTree(u.state))
        this.decorations = codeLines(u.view);
    }
  },
  { decorations: (v) => v.decorations },
);

const codeBlockTheme = EditorView.theme({
  ".cm-line.cm-code-block": {
    fontFamily: "var(--mono, ui-monospace, 'DejaVu Sans Mono', monospace)",
    fontSize: "0.9em",
    backgroundColor: "var(--code-bg)",
    paddingInline: "12px",
  },
  ".cm-line.cm-code-block-first": { borderTopLeftRadius: "6px", borderTopRightRadius: "6px" },
  ".cm-line.cm-code-block-last": {
    borderBottomLeftRadius: "6px",
    borderBottomRightRadius: "6px",
  },
});

export function codeBlocks(): Extension {
  return [codeBlockLines, codeBlockTheme];
}
