/** Texts of the Trash page. */

function plural(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

/** "N notes, M subfolders", or "empty". */
export function contentsText(noteCount: number, folderCount: number): string {
  if (noteCount === 0 && folderCount === 0) return "empty";
  return `${plural(noteCount, "note", "notes")}, ${plural(folderCount, "subfolder", "subfolders")}`;
}

export function deletedText(deletedAt: string, locale?: string): string {
  const d = new Date(deletedAt);
  const shown = Number.isNaN(d.getTime())
    ? deletedAt
    : d.toLocaleDateString(locale, { year: "numeric", month: "short", day: "numeric" });
  return `Deleted ${shown}`;
}
