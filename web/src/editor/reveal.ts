import { StateEffect, StateField } from "@codemirror/state";
import { Decoration, EditorView, type DecorationSet } from "@codemirror/view";
import { blockIds, linesOf } from "../markdown/blocks";
import { headings, slugOf } from "../markdown/headings";

export const FLASH_MS = 1800;

const flashEffect = StateEffect.define<{ from: number; to: number } | null>();

/** The flash of a revealed block, cleared after 1.8 seconds. */
export const revealFlash = StateField.define<DecorationSet>({
  create: () => Decoration.none,
  update(value, tr) {
    value = value.map(tr.changes);
    for (const e of tr.effects) {
      if (!e.is(flashEffect)) continue;
      value = e.value ? Decoration.set(lineDecos(tr.state.doc, e.value)) : Decoration.none;
    }
    return value;
  },
  provide: (f) => EditorView.decorations.from(f),
});

function lineDecos(doc: EditorView["state"]["doc"], r: { from: number; to: number }) {
  const out = [];
  for (let n = doc.lineAt(r.from).number; n <= doc.lineAt(r.to).number; n++)
    out.push(Decoration.line({ class: "block-flash" }).range(doc.line(n).from));
  return out;
}

/** Where a heading (by text or slug) or a block (`^id`) of the document is. */
export function findTarget(
  text: string,
  target: string,
): { from: number; to: number; block: boolean } | undefined {
  if (target.startsWith("^")) {
    const id = target.slice(1);
    const lines = linesOf(text);
    const entry = blockIds(text, lines).find((b) => b.id === id);
    if (!entry) return undefined;
    if (!entry.ownLine)
      return { from: lines[entry.line].from, to: lines[entry.line].to, block: true };
    // An own-line id names the run of non-blank lines above its blank line.
    let end = entry.line - 2;
    let start = end;
    while (start > 0 && lines[start - 1].text.trim() !== "") start--;
    return end >= 0 ? { from: lines[start].from, to: lines[end].to, block: true } : undefined;
  }
  const slug = slugOf(target);
  const h = headings(text).find((x) => x.slug === slug);
  return h ? { from: h.from, to: h.to, block: false } : undefined;
}

/** Scrolls to the target (a block to the centre and flashed, a heading to the top). */
export function revealInEditor(view: EditorView, target: string): boolean {
  const found = findTarget(view.state.doc.toString(), target);
  if (!found) return false;
  view.dispatch({
    selection: { anchor: found.from },
    effects: [
      EditorView.scrollIntoView(found.from, { y: found.block ? "center" : "start" }),
      ...(found.block ? [flashEffect.of(found)] : []),
    ],
  });
  if (found.block)
    setTimeout(
      () => view.dom.isConnected && view.dispatch({ effects: flashEffect.of(null) }),
      FLASH_MS,
    );
  return true;
}
