import { foldedRanges, syntaxTree } from "@codemirror/language";
import {
  RangeSetBuilder,
  StateField,
  type EditorState,
  type Extension,
  type Range,
  type Transaction,
} from "@codemirror/state";
import {
  Decoration,
  EditorView,
  ViewPlugin,
  WidgetType,
  type DecorationSet,
  type ViewUpdate,
} from "@codemirror/view";
import type { SyntaxNode } from "@lezer/common";
import { calloutHeader } from "../markdown/callouts";
import { HIGHLIGHT_EMOJI } from "../markdown/highlights";
import { imageAlt, imageSource } from "../markdown/images";
import {
  mentionDisplayText,
  mentionState,
  mentionTitle,
  parseMentionBody,
} from "../markdown/mentions";
import { noteEditorHost } from "./context";
import {
  BulletWidget,
  CalloutMarkerWidget,
  CheckboxWidget,
  DiagramWidget,
  ImageWidget,
  MathWidget,
  MentionWidget,
  RuleWidget,
  TableWidget,
} from "./widgets";

/**
 * Live Preview: the marks of an element are hidden while no selection range touches it (line
 * marks while no selection touches their line), and widgets stand in for mentions, list
 * bullets, task boxes, rules, images, math, diagrams, tables and callout markers. Inline
 * decorations cover the visible ranges only; block widgets come from a state field.
 */

const hide = Decoration.replace({});
const linkText = Decoration.mark({ class: "cm-link-text" });
const taskDone = Decoration.mark({ class: "cm-task-done" });
const blockIdMark = Decoration.mark({ class: "cm-block-id" });
const commentMark = Decoration.mark({ class: "cm-dialect-comment" });
const underlineMark = Decoration.mark({ class: "cm-underline" });

function touches(state: EditorState, from: number, to: number): boolean {
  return state.selection.ranges.some((r) => r.from <= to && r.to >= from);
}

function lineTouched(state: EditorState, pos: number): boolean {
  const line = state.doc.lineAt(pos);
  return touches(state, line.from, line.to);
}

const MARKED = new Set(["Emphasis", "StrongEmphasis", "Strikethrough", "InlineCode", "Highlight"]);
const MARKS = new Set(["EmphasisMark", "StrikethroughMark", "CodeMark", "HighlightMark"]);
const LINK_MARKS = new Set(["LinkMark"]);

function childMarks(node: SyntaxNode, names: Set<string>, out: SyntaxNode[] = []): SyntaxNode[] {
  for (let c = node.firstChild; c; c = c.nextSibling) if (names.has(c.name)) out.push(c);
  return out;
}

function inlineDecorations(view: EditorView): DecorationSet {
  const { state } = view;
  const host = state.facet(noteEditorHost);
  const titles = host.titles();
  const decos: Range<Decoration>[] = [];
  const tree = syntaxTree(state);
  for (const { from, to } of view.visibleRanges) {
    tree.iterate({
      from,
      to,
      enter(ref) {
        const node = ref.node;
        const name = node.name;
        if (MARKED.has(name)) {
          if (name === "Highlight") {
            const open = node.firstChild;
            const emoji = open ? state.sliceDoc(open.to, open.to + 2) : "";
            const colour = HIGHLIGHT_EMOJI[emoji];
            decos.push(
              Decoration.mark({ class: "cm-hl" + (colour ? " hl-" + colour : "") }).range(
                node.from,
                node.to,
              ),
            );
            if (colour && open && !touches(state, node.from, node.to))
              decos.push(hide.range(open.to, open.to + 2));
          }
          if (!touches(state, node.from, node.to))
            for (const m of childMarks(node, MARKS)) decos.push(hide.range(m.from, m.to));
          return;
        }
        switch (name) {
          case "Link": {
            if (node.parent?.name === "Image") return;
            const marks = childMarks(node, LINK_MARKS);
            if (marks.length >= 2) decos.push(linkText.range(marks[0].to, marks[1].from));
            if (!touches(state, node.from, node.to) && marks.length >= 2) {
              decos.push(hide.range(marks[0].from, marks[0].to));
              decos.push(hide.range(marks[1].from, node.to));
            }
            return false;
          }
          case "URL":
          case "Autolink":
            decos.push(linkText.range(node.from, node.to));
            return false;
          case "Image": {
            if (touches(state, node.from, node.to)) return false;
            const text = state.sliceDoc(node.from, node.to);
            const m = /^!\[([^\]]*)\]\(\s*<?([^\s>)]+)>?/.exec(text);
            const source = m ? imageSource(m[2]) : undefined;
            if (!m || !source) return false;
            const alt = imageAlt(m[1]);
            decos.push(
              Decoration.replace({
                widget: new ImageWidget(source, alt.alt, alt.width, alt.height),
              }).range(node.from, node.to),
            );
            return false;
          }
          case "HeaderMark": {
            if (node.parent?.name.startsWith("SetextHeading") || lineTouched(state, node.from))
              return;
            const after = state.sliceDoc(node.to, node.to + 1);
            const line = state.doc.lineAt(node.from);
            if (node.from === line.from + (line.text.length - line.text.trimStart().length))
              decos.push(
                hide.range(node.from, after === " " || after === "\t" ? node.to + 1 : node.to),
              );
            else decos.push(hide.range(node.from, node.to));
            return;
          }
          case "QuoteMark": {
            if (lineTouched(state, node.from)) return;
            const after = state.sliceDoc(node.to, node.to + 1);
            decos.push(hide.range(node.from, after === " " ? node.to + 1 : node.to));
            return;
          }
          case "ListMark": {
            const list = node.parent?.parent?.name;
            if (list !== "BulletList" || touches(state, node.from, node.to)) return;
            const next = node.nextSibling;
            if (next?.name === "Task") return;
            decos.push(
              Decoration.replace({ widget: new BulletWidget() }).range(node.from, node.to),
            );
            return;
          }
          case "TaskMarker": {
            const checked = /x/i.test(state.sliceDoc(node.from, node.to));
            if (checked) {
              const line = state.doc.lineAt(node.from);
              decos.push(taskDone.range(node.to, line.to));
            }
            if (touches(state, node.from, node.to)) return;
            const item = node.parent?.parent;
            const mark = item?.firstChild;
            const from =
              mark?.name === "ListMark" && !touches(state, mark.from, mark.to)
                ? mark.from
                : node.from;
            decos.push(
              Decoration.replace({ widget: new CheckboxWidget(checked) }).range(from, node.to),
            );
            return;
          }
          case "HorizontalRule":
            if (!lineTouched(state, node.from))
              decos.push(
                Decoration.replace({ widget: new RuleWidget() }).range(node.from, node.to),
              );
            return;
          case "Mention": {
            if (touches(state, node.from, node.to)) return false;
            const parts = parseMentionBody(state.sliceDoc(node.from + 2, node.to - 1));
            if (!parts) return false;
            const target = parts.block ? "^" + parts.block : parts.heading;
            const widget = new MentionWidget(
              parts.target,
              mentionDisplayText(parts, titles),
              mentionState(parts, titles),
              mentionTitle(parts, titles),
              target,
            );
            decos.push(Decoration.replace({ widget }).range(node.from, node.to));
            return false;
          }
          case "InlineMath":
            if (!touches(state, node.from, node.to))
              decos.push(
                Decoration.replace({
                  widget: new MathWidget(state.sliceDoc(node.from + 1, node.to - 1), false),
                }).range(node.from, node.to),
              );
            return false;
          case "BlockId":
            decos.push(blockIdMark.range(node.from, node.to));
            return false;
          case "DialectComment":
            decos.push(commentMark.range(node.from, node.to));
            return false;
          case "Blockquote":
            calloutDecorations(state, node, decos);
            return;
          case "HTMLTag": {
            if (!/^<u>$/i.test(state.sliceDoc(node.from, node.to))) return;
            let close = node.nextSibling;
            while (
              close &&
              !(close.name === "HTMLTag" && /^<\/u>$/i.test(state.sliceDoc(close.from, close.to)))
            )
              close = close.nextSibling;
            if (!close) return;
            decos.push(underlineMark.range(node.to, close.from));
            if (!touches(state, node.from, close.to)) {
              decos.push(hide.range(node.from, node.to));
              decos.push(hide.range(close.from, close.to));
            }
            return;
          }
        }
      },
    });
  }
  return Decoration.set(decos, true);
}

function calloutDecorations(state: EditorState, quote: SyntaxNode, decos: Range<Decoration>[]) {
  const first = state.doc.lineAt(quote.from);
  const q = /^ {0,3}>[ \t]?/.exec(first.text);
  if (!q) return;
  const header = calloutHeader(first.text.slice(q[0].length));
  if (!header) return;
  const last = state.doc.lineAt(quote.to);
  for (let n = first.number; n <= last.number; n++) {
    const line = state.doc.line(n);
    decos.push(
      Decoration.line({
        class:
          "cm-callout callout-" + header.type + (n === first.number ? " cm-callout-first" : ""),
      }).range(line.from),
    );
  }
  if (lineTouched(state, first.from)) return;
  const markerEnd = first.from + q[0].length + header.markerLength;
  let folded = false;
  foldedRanges(state).between(first.to, first.to + 1, (from) => {
    if (from === first.to) folded = true;
  });
  const widget = new CalloutMarkerWidget(header.type, header.fold !== undefined, folded);
  decos.push(Decoration.replace({ widget }).range(first.from, markerEnd));
  if (!header.titled)
    decos.push(
      Decoration.widget({ widget: new CalloutTitleWidget(header.title), side: 1 }).range(markerEnd),
    );
}

class CalloutTitleWidget extends WidgetType {
  constructor(readonly title: string) {
    super();
  }
  eq(o: CalloutTitleWidget) {
    return o.title === this.title;
  }
  toDOM() {
    const span = document.createElement("span");
    span.className = "cm-callout-default-title";
    span.textContent = this.title;
    return span;
  }
}

const inlinePreview = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;
    constructor(view: EditorView) {
      this.decorations = inlineDecorations(view);
    }
    update(u: ViewUpdate) {
      if (
        u.docChanged ||
        u.selectionSet ||
        u.viewportChanged ||
        syntaxTree(u.startState) !== syntaxTree(u.state) ||
        u.transactions.some((t) => t.reconfigured)
      )
        this.decorations = inlineDecorations(u.view);
    }
  },
  { decorations: (p) => p.decorations },
);

const CONTAINERS = new Set(["Document", "Blockquote", "BulletList", "OrderedList", "ListItem"]);

/** Block widgets: math blocks, Mermaid fences and tables, shown while the selection is outside. */
export function blockDecorations(state: EditorState): DecorationSet {
  const builder = new RangeSetBuilder<Decoration>();
  syntaxTree(state).iterate({
    enter(ref) {
      const name = ref.name;
      if (CONTAINERS.has(name)) return;
      const from = state.doc.lineAt(ref.from).from;
      const to = state.doc.lineAt(ref.to).to;
      // A block inside a list or quote keeps its markers; only whole-line blocks become widgets.
      if (from !== ref.from || touches(state, from, to)) return false;
      if (name === "BlockMath") {
        const text = state.sliceDoc(ref.from, ref.to).trim();
        const tex = text.slice(2, text.length - 2);
        builder.add(
          from,
          to,
          Decoration.replace({ widget: new MathWidget(tex, true), block: true }),
        );
      } else if (name === "FencedCode") {
        const info = ref.node.getChild("CodeInfo");
        if (!info || state.sliceDoc(info.from, info.to).trim().toLowerCase() !== "mermaid")
          return false;
        const text = ref.node.getChild("CodeText");
        const source = text ? state.sliceDoc(text.from, text.to) : "";
        builder.add(
          from,
          to,
          Decoration.replace({ widget: new DiagramWidget(source), block: true }),
        );
      } else if (name === "Table") {
        builder.add(
          from,
          to,
          Decoration.replace({ widget: new TableWidget(state.sliceDoc(from, to)), block: true }),
        );
      }
      return false;
    },
  });
  return builder.finish();
}

const BLOCK_NODES = new Set(["BlockMath", "FencedCode", "Table"]);
const BLOCK_MARKERS = /\$\$|\||```|~~~/;

function inBlockNode(state: EditorState, pos: number): boolean {
  const tree = syntaxTree(state);
  for (const side of [-1, 1] as const)
    for (let n: SyntaxNode | null = tree.resolveInner(pos, side); n; n = n.parent)
      if (BLOCK_NODES.has(n.name)) return true;
  return false;
}

function touchesAny(set: DecorationSet, state: EditorState): boolean {
  let hit = false;
  for (const r of state.selection.ranges) set.between(r.from, r.to, () => void (hit = true));
  return hit;
}

/**
 * Whether a transaction can change the block widgets (`mapped` is `value` mapped through its
 * changes). Typing in ordinary text (most keystrokes) only maps them, which keeps long notes
 * quick to edit.
 */
function blocksMayChange(value: DecorationSet, mapped: DecorationSet, tr: Transaction): boolean {
  const { state, startState } = tr;
  if (tr.selection || tr.docChanged) {
    if (touchesAny(value, startState) || touchesAny(mapped, state)) return true;
    if (startState.selection.ranges.some((r) => inBlockNode(startState, r.head))) return true;
    if (state.selection.ranges.some((r) => inBlockNode(state, r.head))) return true;
  }
  if (tr.docChanged) {
    let marked = false;
    tr.changes.iterChangedRanges((_fromA, _toA, from, to) => {
      const a = state.doc.lineAt(from);
      const b = state.doc.lineAt(to);
      if (BLOCK_MARKERS.test(state.sliceDoc(a.from, b.to))) marked = true;
    });
    if (marked) return true;
    // A deletion may join or split lines of a block without a marker on the changed line.
    let removed = false;
    tr.changes.iterChanges((fa, ta) => {
      if (
        BLOCK_MARKERS.test(
          startState.sliceDoc(startState.doc.lineAt(fa).from, startState.doc.lineAt(ta).to),
        )
      )
        removed = true;
    });
    return removed;
  }
  return false;
}

const blockPreview = StateField.define<DecorationSet>({
  create: (state) => blockDecorations(state),
  update(value, tr) {
    if (!tr.docChanged && !tr.selection) {
      return syntaxTree(tr.startState) !== syntaxTree(tr.state) || tr.reconfigured
        ? blockDecorations(tr.state)
        : value;
    }
    const mapped = value.map(tr.changes);
    return blocksMayChange(value, mapped, tr) ? blockDecorations(tr.state) : mapped;
  },
  provide: (f) => EditorView.decorations.from(f),
});

export function livePreview(): Extension {
  return [
    inlinePreview,
    blockPreview,
    EditorView.editorAttributes.of({ class: "cm-live-preview" }),
  ];
}
