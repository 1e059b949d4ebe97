import type { ChildRow } from "../types";

/**
 * Local edits laid over the explorer's pages while the service's answer is not yet back: new
 * titles show, rows that moved away or went to the trash disappear, rows that arrived appear.
 */

export interface RowEdit {
  /** The row as it is now (its title or name, and its folder). */
  row: ChildRow;
  removed?: boolean;
}

export type LocalEdits = ReadonlyMap<string, RowEdit>;

export function parentOf(row: ChildRow): string | null {
  return row.kind === "folder" ? row.parentId : row.folderId;
}

/** The folder's rows with the local edits applied. */
export function overlayRows(
  folderId: string | null,
  rows: readonly ChildRow[],
  edits: LocalEdits,
): ChildRow[] {
  const out: ChildRow[] = [];
  const listed = new Set<string>();
  for (const row of rows) {
    listed.add(row.id);
    const e = edits.get(row.id);
    if (!e) {
      out.push(row);
      continue;
    }
    if (e.removed || parentOf(e.row) !== folderId) continue;
    out.push(e.row);
  }
  for (const [id, e] of edits) {
    if (listed.has(id) || e.removed || parentOf(e.row) !== folderId) continue;
    if (e.row.kind === "folder") {
      let lastFolder = -1;
      out.forEach((r, i) => {
        if (r.kind === "folder") lastFolder = i;
      });
      out.splice(lastFolder + 1, 0, e.row);
    } else out.push(e.row);
  }
  return out;
}

export type RowRun = { kind: "folder"; row: ChildRow } | { kind: "notes"; rows: ChildRow[] };

/** Rows drawn in runs: each folder alone, consecutive notes together. */
export function runsOf(rows: readonly ChildRow[]): RowRun[] {
  const runs: RowRun[] = [];
  for (const row of rows) {
    const last = runs.at(-1);
    if (row.kind === "folder") runs.push({ kind: "folder", row });
    else if (last && last.kind === "notes") last.rows.push(row);
    else runs.push({ kind: "notes", rows: [row] });
  }
  return runs;
}
