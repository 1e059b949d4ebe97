/**
 * The notes layout as a value: a tree of splits whose leaves are tab groups. Every operation in
 * layout.ts takes a layout and returns a new one; nothing here is ever changed in place.
 */

export type Mode = "live" | "source";
export type Direction = "horizontal" | "vertical";
export type Edge = "left" | "right" | "top" | "bottom";

export interface HistoryEntry {
  noteId: string;
  heading?: string;
}

export interface History {
  entries: HistoryEntry[];
  index: number;
}

export interface Group {
  kind: "group";
  id: string;
  /** Note ids in tab order; pinned tabs always come first. */
  tabs: string[];
  active: string | null;
  /** Pinned note ids in pinning order, a subset of `tabs`. */
  pinned: string[];
  stacked: boolean;
  history: History;
  /** Absent: the account's default mode. */
  mode?: Mode;
}

export interface Split {
  kind: "split";
  id: string;
  /** "horizontal": children side by side; "vertical": stacked. */
  direction: Direction;
  children: LayoutNode[];
  /** One positive share per child, summing to 1. */
  sizes: number[];
}

export type LayoutNode = Group | Split;

export interface Layout {
  root: LayoutNode;
  focused: string;
  /** The next number for a new node id. */
  seq: number;
}

/** A tab taken out of a group, where it was. */
export interface ClosedTab {
  noteId: string;
  groupId: string;
  index: number;
}

export const MAX_GROUPS = 12;
/** Levels of nodes from the root to the deepest group, the root counting as one. */
export const MAX_DEPTH = 8;
export const MAX_TABS = 200;
export const MIN_SHARE = 0.08;
export const HISTORY_MAX = 100;
export const CLOSED_MAX = 20;
export const ID_MAX = 64;
