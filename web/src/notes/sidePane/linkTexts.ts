import {
  TRASH_PATH,
  mentionDisplayText,
  mentionPath,
  mentionState,
  mentionTitle,
  mentions,
} from "../../markdown/mentions";
import type { MentionState, TitleMap } from "../../markdown/titles";
import type { OutgoingLink } from "../types";
import { shownTitle } from "../types";

/** The texts and targets of the side pane's link lists. */

export type SnippetPart =
  | { kind: "text"; text: string }
  | {
      kind: "mention";
      text: string;
      state: MentionState;
      /** Where a click goes: the note (with its anchor), the Trash, or nowhere. */
      path: string | undefined;
      tooltip: string | undefined;
    };

/**
 * A backlink snippet cut into plain text and mention chips. A mention cut off by the snippet's
 * "…" is no mention and stays text.
 */
export function snippetParts(snippet: string, titles: TitleMap): SnippetPart[] {
  const parts: SnippetPart[] = [];
  let at = 0;
  for (const m of mentions(snippet)) {
    if (m.from > at) parts.push({ kind: "text", text: snippet.slice(at, m.from) });
    const state = mentionState(m, titles);
    parts.push({
      kind: "mention",
      text: mentionDisplayText(m, titles),
      state,
      path: state === "live" ? mentionPath(m) : state === "trashed" ? TRASH_PATH : undefined,
      tooltip: mentionTitle(m, titles),
    });
    at = m.to;
  }
  if (at < snippet.length) parts.push({ kind: "text", text: snippet.slice(at) });
  return parts;
}

/** "Title › Heading", "Title › ^block", with " as “alias”" when the link names an alias. */
export function outgoingLinkText(link: OutgoingLink): string {
  let text = shownTitle(link.title);
  if (link.blockId) text += " › ^" + link.blockId;
  else if (link.heading) text += " › " + link.heading;
  if (link.alias) text += ` as “${link.alias}”`;
  return text;
}

/** Where an outgoing link goes: the Trash for a trashed note, else the note at its anchor. */
export function outgoingLinkPath(link: OutgoingLink): string {
  if (link.trashed) return TRASH_PATH;
  return mentionPath({
    target: link.noteId,
    heading: link.heading ?? undefined,
    block: link.blockId ?? undefined,
  });
}

/** "×3" after a linked reference that mentions the note more than once. */
export function mentionCountText(count: number): string | undefined {
  return count > 1 ? `×${count}` : undefined;
}
