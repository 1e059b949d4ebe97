import { Facet } from "@codemirror/state";
import type { OpenHow } from "../markdown/enhance";
import type { MentionState, TitleMap } from "../markdown/titles";

/** What the dialect's widgets and link handling ask of the page around the editor. */
export interface NoteEditorHost {
  /** The current title map; read whenever a chip is drawn. */
  titles: () => TitleMap;
  /** Opens a mentioned note (a trashed one opens the trash). */
  openMention?: (
    noteId: string,
    how: OpenHow,
    target: string | undefined,
    state: MentionState,
  ) => void;
  /** Opens an in-app path in the workspace. */
  openPath?: (path: string, how: OpenHow) => void;
  /** Opens an external or mail address; defaults to a new window without opener or referrer. */
  openExternal?: (url: string) => void;
  /** The short-lived address of an uploaded image. */
  fileUrl?: (fileId: string) => Promise<string>;
  /** A message for the pane's status area. */
  notice?: (message: string) => void;
}

const empty: TitleMap = new Map();

export const noteEditorHost = Facet.define<NoteEditorHost, NoteEditorHost>({
  combine: (values) => values[0] ?? { titles: () => empty },
});

/** Opens an external address in a new window with no way back to this page. */
export function openExternalDefault(url: string): void {
  const w = window.open(url, "_blank", "noopener,noreferrer");
  if (w) w.opener = null;
}
