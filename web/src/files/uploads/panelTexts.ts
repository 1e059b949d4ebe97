import type { UploadTask } from "./queue";

const isActive = (t: UploadTask) => t.status === "queued" || t.status === "uploading";

/** "Uploading 1 file" / "Uploading <n> files" while tasks wait or upload, else "<n> uploaded". */
export function panelHeading(tasks: readonly UploadTask[]): string {
  const active = tasks.filter(isActive).length;
  if (active > 0) return `Uploading ${active} ${active === 1 ? "file" : "files"}`;
  return `${tasks.filter((t) => t.status === "done").length} uploaded`;
}

/** Done over total bytes as a whole percentage; nothing to send counts as 0. */
export function overallPercent(totals: { done: number; total: number }): number {
  return totals.total > 0 ? Math.round((totals.done / totals.total) * 100) : 0;
}
