import type { TreeFile } from "./queue";

/**
 * The distinct directory paths of a tree, every prefix of every file's directories included,
 * shortest first (paths of one length keep the order they first appear in), so that each
 * folder's parent is made before it.
 */
export function folderPaths(files: readonly TreeFile[]): string[][] {
  const seen = new Set<string>();
  const paths: string[][] = [];
  for (const { directories } of files) {
    for (let depth = 1; depth <= directories.length; depth++) {
      const path = directories.slice(0, depth);
      const key = pathKey(path);
      if (seen.has(key)) continue;
      seen.add(key);
      paths.push(path);
    }
  }
  // Array sort is stable: equal lengths keep their first-seen order.
  return paths.sort((a, b) => a.length - b.length);
}

/** One key per directory path; names may hold any character, so they are not simply joined. */
export function pathKey(path: readonly string[]): string {
  return JSON.stringify(path);
}
