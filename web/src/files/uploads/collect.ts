/**
 * Collecting files from a file picker or a drop, each with the names of the directories above it
 * within what was chosen or dropped. System clutter (".DS_Store", "Thumbs.db", "desktop.ini") is
 * never collected.
 */
import type { TreeFile } from "./queue";

const skippedNames = new Set([".DS_Store", "Thumbs.db", "desktop.ini"]);

/** Whether a file of this name is left out of every upload. */
export function isSkippedName(name: string): boolean {
  return skippedNames.has(name);
}

/** The directories of a relative path such as "course/week1/slides.pdf": all parts but the last. */
export function directoriesOf(relativePath: string): string[] {
  return relativePath
    .split("/")
    .filter((part) => part !== "")
    .slice(0, -1);
}

/** Files chosen in a picker (with or without a folder); directories come from each relative path. */
export function filesFromPicker(list: FileList | readonly File[]): TreeFile[] {
  return Array.from(list)
    .filter((file) => !isSkippedName(file.name))
    .map((file) => ({ file, directories: directoriesOf(file.webkitRelativePath ?? "") }));
}

/** The part of a dropped file-system entry that collecting reads. */
export interface DroppedEntry {
  readonly name: string;
  readonly isFile: boolean;
  readonly isDirectory: boolean;
}
interface DroppedFile extends DroppedEntry {
  file(ok: (file: File) => void, fail?: (error: unknown) => void): void;
}
interface DroppedDirectory extends DroppedEntry {
  createReader(): {
    readEntries(ok: (batch: DroppedEntry[]) => void, fail?: (error: unknown) => void): void;
  };
}

function fileOf(entry: DroppedFile): Promise<File> {
  return new Promise((resolve, reject) => entry.file(resolve, reject));
}

/** Every entry of a directory: a reader hands them out in batches until an empty one. */
async function entriesOf(entry: DroppedDirectory): Promise<DroppedEntry[]> {
  const reader = entry.createReader();
  const all: DroppedEntry[] = [];
  for (;;) {
    const batch = await new Promise<DroppedEntry[]>((resolve, reject) =>
      reader.readEntries(resolve, reject),
    );
    if (batch.length === 0) return all;
    all.push(...batch);
  }
}

async function walk(entry: DroppedEntry, directories: string[], out: TreeFile[]): Promise<void> {
  if (isSkippedName(entry.name)) return;
  if (entry.isFile) {
    out.push({ file: await fileOf(entry as DroppedFile), directories });
  } else if (entry.isDirectory) {
    const inside = [...directories, entry.name];
    for (const child of await entriesOf(entry as DroppedDirectory)) await walk(child, inside, out);
  }
}

/** The files under dropped entries, directories walked depth first in the order they are read. */
export async function filesFromEntries(entries: readonly DroppedEntry[]): Promise<TreeFile[]> {
  const out: TreeFile[] = [];
  for (const entry of entries) await walk(entry, [], out);
  return out;
}

/**
 * Files of a drop, walking dropped directories through their entries. Call during the drop
 * event: the data transfer is emptied once the event is over, so its entries and files are taken
 * at once. When some dropped item has no entry, the plain file list is used instead.
 */
export function filesFromDrop(data: DataTransfer): Promise<TreeFile[]> {
  const items = Array.from(data.items ?? []).filter((item) => item.kind === "file");
  const entries = items.map(
    (item) => (item.webkitGetAsEntry?.() ?? null) as unknown as DroppedEntry | null,
  );
  const files = Array.from(data.files ?? []);
  if (entries.length === 0 || entries.some((e) => e === null))
    return Promise.resolve(filesFromPicker(files));
  return filesFromEntries(entries as DroppedEntry[]);
}
