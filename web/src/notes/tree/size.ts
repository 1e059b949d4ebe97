import { tooManyMessage } from "../../lib/core/records/pages";
import type { NoteTree } from "../types";

export const MAX_TREE_FOLDERS = 5000;
export const MAX_TREE_NOTES = 50000;

/** Refuses a tree too large to draw. */
export function checkTreeSize(tree: NoteTree): NoteTree {
  if (tree.folders.length > MAX_TREE_FOLDERS)
    throw new Error(tooManyMessage("folders", tree.folders.length, MAX_TREE_FOLDERS));
  if (tree.notes.length > MAX_TREE_NOTES)
    throw new Error(tooManyMessage("notes", tree.notes.length, MAX_TREE_NOTES));
  return tree;
}
