import type { FileEntry } from "./types";

/**
 * The part of a name a rename selects: a file's name up to its last dot (the extension stays),
 * the whole name of a folder or of a file whose only dot leads its name (".env").
 */
export function stemEnd(name: string, kind: FileEntry["kind"]): number {
  if (kind === "folder") return name.length;
  const dot = name.lastIndexOf(".");
  return dot > 0 ? dot : name.length;
}
