import type { EditorState, Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { detectPlatform } from "../lib/core/commands/platform";
import { openHowOf, type OpenHow } from "../markdown/enhance";
import { classifyTarget, pasteAsLink, scanLinks } from "../markdown/links";
import { literalRegions } from "../markdown/math";
import { mentions, mentionState, type Mention } from "../markdown/mentions";
import { noteEditorHost, openExternalDefault } from "./context";

/**
 * Following links and mentions from the editor, and paste-as-link. Links are found on the
 * line with the shared scanner, outside the line's code and math.
 */

export type LinkHit =
  | { kind: "mention"; from: number; to: number; mention: Mention }
  | { kind: "link"; from: number; to: number; target: string };

export function linkAt(state: EditorState, pos: number): LinkHit | undefined {
  const line = state.doc.lineAt(pos);
  const at = pos - line.from;
  const skip = literalRegions(line.text).all;
  for (const m of mentions(line.text, skip))
    if (at >= m.from && at <= m.to)
      return { kind: "mention", from: line.from + m.from, to: line.from + m.to, mention: m };
  for (const l of scanLinks(line.text, skip))
    if (at >= l.from && at <= l.to)
      return { kind: "link", from: line.from + l.from, to: line.from + l.to, target: l.target };
  return undefined;
}

/** Follows a link or mention; false when there is none or its target is not followed. */
export function followLink(view: EditorView, hit: LinkHit, how: OpenHow): boolean {
  const host = view.state.facet(noteEditorHost);
  if (hit.kind === "mention") {
    const state = mentionState(hit.mention, host.titles());
    if (state !== "live" && state !== "trashed") return false;
    const m = hit.mention;
    host.openMention?.(m.target, how, m.block ? "^" + m.block : m.heading, state);
    return true;
  }
  const target = classifyTarget(hit.target, window.location.origin);
  if (target.kind === "app") host.openPath?.(target.path, how);
  else if (target.kind === "external" || target.kind === "mail")
    (host.openExternal ?? openExternalDefault)(target.url);
  else return false;
  return true;
}

/** Alt+Enter: follows the link or mention under the cursor. */
export function followLinkAtCursor(view: EditorView): boolean {
  const hit = linkAt(view.state, view.state.selection.main.head);
  return hit ? followLink(view, hit, "current") : false;
}

/** Whether the pointer is over the link's text, not past the end of its line. */
function overText(view: EditorView, hit: LinkHit, event: MouseEvent): boolean {
  const start = view.coordsAtPos(hit.from, 1);
  const end = view.coordsAtPos(hit.to, -1);
  if (!start || !end) return false;
  if (start.top === end.top) return event.clientX >= start.left && event.clientX <= end.right;
  return true;
}

let plainPaste = false;

export function linkHandling(): Extension {
  const mac = detectPlatform() === "mac";
  return EditorView.domEventHandlers({
    mousedown(event, view) {
      if (event.button !== 0) return false;
      const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
      if (pos === null) return false;
      const hit = linkAt(view.state, pos);
      if (!hit || !overText(view, hit, event)) return false;
      const mod = mac ? event.metaKey : event.ctrlKey;
      const sel = view.state.selection.main;
      const cursorInside = sel.empty && sel.head >= hit.from && sel.head <= hit.to;
      // A click into a link the cursor is already in only places the cursor.
      if (!mod && (cursorInside || event.shiftKey || event.altKey)) return false;
      if (!followLink(view, hit, openHowOf(event))) return false;
      event.preventDefault();
      return true;
    },
    keydown(event) {
      const mod = mac ? event.metaKey : event.ctrlKey;
      plainPaste = mod && event.shiftKey && event.key.toLowerCase() === "v";
      return false;
    },
    paste(event, view) {
      const plain = plainPaste;
      plainPaste = false;
      if (plain) return false;
      const text = event.clipboardData?.getData("text/plain") ?? "";
      const sel = view.state.selection;
      if (sel.ranges.length !== 1 || sel.main.empty) return false;
      const link = pasteAsLink(view.state.sliceDoc(sel.main.from, sel.main.to), text);
      if (!link) return false;
      event.preventDefault();
      view.dispatch({
        changes: { from: sel.main.from, to: sel.main.to, insert: link },
        selection: { anchor: sel.main.from + link.length },
        userEvent: "input.paste",
      });
      return true;
    },
  });
}
