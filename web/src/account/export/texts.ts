import type { AccountExport } from "./data";
import { formatSize } from "../../files/kinds";

export function filesText(n: number): string {
  return n === 0 ? "no files" : n === 1 ? "1 file" : `${n} files`;
}

export function longDate(iso: string, locale?: string): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return iso;
  return d.toLocaleDateString(locale, { year: "numeric", month: "long", day: "numeric" });
}

/** The message for the latest export's state. */
export function exportMessage(latest: AccountExport | undefined, locale?: string): string {
  if (!latest) return "No export yet.";
  switch (latest.status) {
    case "pending":
      return "Preparing your export. A large account can take several minutes; you can leave this page and come back.";
    case "ready":
      return `Your export is ready: ${formatSize(latest.size ?? 0)}, ${filesText(latest.fileCount ?? 0)} included. Available until ${longDate(latest.expiresAt ?? "", locale)}.`;
    default:
      return latest.error || "Your export could not be prepared. Please request a new one.";
  }
}
