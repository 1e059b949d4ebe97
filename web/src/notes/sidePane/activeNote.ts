import { createSignal } from "solid-js";

/**
 * What the active note pane publishes for the side pane and the workspace commands. The pane
 * publishes it when it mounts and withdraws it when it goes; readers see the one shown note.
 */
export interface ActiveNote {
  noteId: string;
  title: () => string;
  titleError: () => string | undefined;
  setTitle: (value: string) => void;
  tags: () => readonly string[];
  /** The colour of a tag on this note or one seen lately, null when it has none. */
  tagColor: (name: string) => string | null;
  setTags: (tags: string[]) => void;
  aliases: () => readonly string[];
  setAliases: (aliases: string[]) => void;
  /** The body as edited, following every keystroke. */
  body: () => string;
  /** The line of the cursor, 0-based. */
  cursorLine: () => number;
  /** Scrolls the editor to a line (0-based) and puts the cursor there. */
  reveal: (line: number) => void;
  focusEditor: () => void;
  focusTitle: () => void;
  openFind: () => void;
  copyBlockLink: () => void;
  /** Switches the note between Live Preview and Source. */
  toggleMode: () => void;
  /** "12 words · 80 characters", 300 ms behind the body. */
  counts: () => string;
  status: () => { kind: string; text: string };
}

const [active, setActive] = createSignal<ActiveNote | undefined>();

export const activeNote = active;

/** Makes the note the active one; the returned function withdraws it if it still is. */
export function publishActiveNote(note: ActiveNote): () => void {
  setActive(() => note);
  return () => {
    if (active() === note) setActive(undefined);
  };
}
