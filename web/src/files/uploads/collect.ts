/**
 * Collecting files from a file picker or a drop.
 * (Contract placeholder: the uploads developer replaces the bodies.)
 */
import type { TreeFile } from "./queue";

/** Files chosen in a picker (with or without a folder); directories come from each relative path. */
export function filesFromPicker(list: FileList | readonly File[]): TreeFile[] {
  return Array.from(list).map((file) => ({ file, directories: [] }));
}

/** Files of a drop, walking dropped directories through their entries. Call during the drop event. */
export async function filesFromDrop(data: DataTransfer): Promise<TreeFile[]> {
  return filesFromPicker(data.files);
}
