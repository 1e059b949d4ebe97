import { counted } from "../lib/core/records/nouns";
import {
  deleteOneTexts,
  emptyTrashTexts,
  type ConfirmTexts,
} from "../lib/core/records/confirmTexts";
import { formatSize } from "./kinds";
import type { FileEntry, FileLink, TrashedFile, TrashedFolder } from "./types";

/** The texts the explorer and the trash page show. */

/** A name in straight double quotation marks. */
export const quoted = (name: string) => `"${name}"`;

/** "<n> item" / "<n> items": a folder's size column. */
export const itemCountText = (n: number) => counted(n, "item");

/** The undo toast after moving entries to the trash. */
export function trashedText(entries: readonly Pick<FileEntry, "kind" | "name">[]): string {
  if (entries.length === 1) {
    const e = entries[0]!;
    return e.kind === "folder"
      ? `Moved the folder ${quoted(e.name)} to the trash.`
      : `Moved ${quoted(e.name)} to the trash.`;
  }
  return `Moved ${entries.length} items to the trash.`;
}

/** "2 files and 1 folder": how many items of each kind, files first. */
export function itemsText(entries: readonly Pick<FileEntry, "kind">[]): string {
  const files = entries.filter((e) => e.kind === "file").length;
  const folders = entries.length - files;
  const parts: string[] = [];
  if (files > 0) parts.push(`${files} ${files === 1 ? "file" : "files"}`);
  if (folders > 0) parts.push(`${folders} ${folders === 1 ? "folder" : "folders"}`);
  return parts.join(" and ");
}

/** The confirmation of a trash of several ticked items. */
export function trashSelectionQuestion(entries: readonly Pick<FileEntry, "kind">[]): {
  title: string;
  body: string;
  confirm: string;
  cancel: string;
} {
  const folders = entries.some((e) => e.kind === "folder");
  return {
    title: `Move ${itemsText(entries)} to the trash?`,
    body: folders
      ? "Folders go with everything in them. You can restore them from the trash."
      : "You can restore them from the trash.",
    confirm: "Move to trash",
    cancel: "Keep them",
  };
}

export const restoreFailedText = (message: string) => `Could not restore: ${message}`;

/** The move dialog's title. */
/** The move dialog's title, naming how many items of each kind move. */
export const moveTitle = (entries: readonly Pick<FileEntry, "kind">[]) =>
  entries.length === 0 ? "Move 0 items" : `Move ${itemsText(entries)}`;

/** The storage line: "<used> used" and, when something is trashed, the trashed amount. */
export function storageTexts(usedBytes: number, trashedBytes: number) {
  return {
    used: `${formatSize(usedBytes)} used`,
    trashed: trashedBytes > 0 ? `${formatSize(trashedBytes)} in the trash` : undefined,
  };
}

export const uploadsUnavailable = "Uploads are unavailable right now.";
export const uploadsRefused = "Uploads are unavailable right now. Try again later.";

/** The first two notes or chats that use a file, and how many more. */
export function usedInLinks(links: readonly FileLink[]) {
  const shown = links.slice(0, 2).map((l) => {
    const title = l.title?.trim() ? l.title : l.kind === "chat" ? "Untitled chat" : "Untitled";
    return {
      key: `${l.kind}:${l.id}`,
      title,
      tooltip: `${l.kind === "chat" ? "Chat" : "Note"}: ${title}`,
      href: l.kind === "chat" ? `/chats/${l.id}` : `/notes/${l.id}`,
    };
  });
  const rest = links.length - shown.length;
  return {
    shown,
    more: rest > 0 ? { text: `+${rest}`, tooltip: `${links.length} in all` } : undefined,
  };
}

/* Trash --------------------------------------------------------------------------------- */

/** "<n> files, <m> subfolders" with only the non-zero counts; "" when empty. */
export function contentsText(fileCount: number, folderCount: number): string {
  const parts: string[] = [];
  if (fileCount > 0) parts.push(counted(fileCount, "file"));
  if (folderCount > 0) parts.push(counted(folderCount, "subfolder"));
  return parts.join(", ");
}

/** A trashed folder's line: its contents and size, or "Empty". */
export function trashedFolderSummary(f: Pick<TrashedFolder, "fileCount" | "folderCount" | "size">) {
  const contents = contentsText(f.fileCount, f.folderCount);
  return contents === "" ? "Empty" : `${contents} · ${formatSize(f.size)}`;
}

/** A trashed file's line: its size, and the folder it came from when known. */
export function trashedFileSummary(f: Pick<TrashedFile, "size" | "folderName">): string {
  const from = f.folderName ? ` · from ${quoted(f.folderName)}` : "";
  return `${formatSize(f.size)}${from}`;
}

/** Medium date and short time in the device's time zone. */
export function deletedAtText(deletedAt: string, locale?: string): string {
  const d = new Date(deletedAt);
  if (Number.isNaN(d.getTime())) return deletedAt;
  return new Intl.DateTimeFormat(locale, { dateStyle: "medium", timeStyle: "short" }).format(d);
}

/** "Restored <what> to <where>." with <where> a link. */
export interface RestoredText {
  before: string;
  link: { label: string; href: string };
  after: string;
}

export function restoredFolderText(folder: { id: string; name: string }): RestoredText {
  return {
    before: `Restored the folder ${quoted(folder.name)} with what was trashed with it to `,
    link: { label: "Files", href: `/files/${folder.id}` },
    after: ".",
  };
}

export function restoredFileText(file: { name: string; folderId: string | null }): RestoredText {
  return {
    before: `Restored ${quoted(file.name)} to `,
    link:
      file.folderId === null
        ? { label: "Files", href: "/files" }
        : { label: "its folder", href: `/files/${file.folderId}` },
    after: ".",
  };
}

export function deleteFolderForeverTexts(
  f: Pick<TrashedFolder, "name" | "fileCount" | "folderCount">,
): ConfirmTexts {
  const contents = contentsText(f.fileCount, f.folderCount);
  return deleteOneTexts({
    kind: "folder",
    name: f.name,
    extra: contents === "" ? undefined : `Everything inside it (${contents}) goes too.`,
    permanent: true,
  });
}

export function deleteFileForeverTexts(f: Pick<TrashedFile, "name">): ConfirmTexts {
  return deleteOneTexts({ kind: "file", name: f.name, permanent: true });
}

/** The empty-trash question over what is loaded; "<n>+" where more pages exist. */
export function emptyTrashQuestion(
  folders: { count: number; more: boolean },
  files: { count: number; more: boolean },
): ConfirmTexts {
  const what: string[] = [];
  if (folders.count > 0 || folders.more)
    what.push(counted(folders.count, "folder", "folders", folders.more));
  if (files.count > 0 || files.more) what.push(counted(files.count, "file", "files", files.more));
  return emptyTrashTexts(what);
}
