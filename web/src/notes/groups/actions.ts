import type { OpenHow } from "../../markdown/enhance";
import { openNote, splitGroup } from "../tabs/layout";
import { applyLayout, tabsLayout } from "../tabs/store";

/**
 * Opens a note from a link, mention or list in a group: plain replaces the active tab (unless
 * pinned), "tab" adds one, the splits make a group beside this one.
 */
export function openIn(groupId: string, noteId: string, how: OpenHow, heading?: string): void {
  const l = tabsLayout();
  if (how === "split-right" || how === "split-down") {
    applyLayout(splitGroup(l, groupId, how === "split-right" ? "right" : "bottom", noteId));
    return;
  }
  applyLayout(openNote(l, groupId, noteId, how === "tab", heading));
}
