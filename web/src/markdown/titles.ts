/** What mentions need to know about the notes they point at. */
export type MentionState = "live" | "trashed" | "missing" | "pending";

export interface TitleEntry {
  title: string;
  aliases?: readonly string[];
  state: MentionState;
}

/** Note id (lower-case) to its title, aliases and state. */
export type TitleMap = ReadonlyMap<string, TitleEntry>;
