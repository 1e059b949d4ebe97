import type { EditorView } from "@codemirror/view";
import { planBlockLink } from "../markdown/blocks";
import { noteEditorHost } from "./context";

export const COPIED = "Copied link to block.";
export const COPY_FAILED = "Could not copy to the clipboard.";
export const SWITCH_TO_EDIT = "Switch to editing to copy a block link.";

/**
 * Copy link to this block: the block at the cursor gets an id when it has none (one change,
 * undoable), then `@[noteId#^id]` goes to the clipboard. Reports its outcome as a notice.
 */
export async function copyBlockLink(
  view: EditorView,
  noteId: string,
  clipboard: Pick<Clipboard, "writeText"> | undefined = navigator.clipboard,
): Promise<string> {
  const notice = view.state.facet(noteEditorHost).notice ?? (() => undefined);
  const plan = planBlockLink(view.state.doc.toString(), view.state.selection.main.head);
  if (!plan.ok) {
    notice(plan.message);
    return plan.message;
  }
  if (plan.change) view.dispatch({ changes: plan.change, userEvent: "input.blockid" });
  try {
    if (!clipboard) throw new Error("no clipboard");
    await clipboard.writeText(`@[${noteId}#^${plan.id}]`);
    notice(COPIED);
    return COPIED;
  } catch {
    notice(COPY_FAILED);
    return COPY_FAILED;
  }
}
