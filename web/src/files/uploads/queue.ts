/**
 * The upload queue shared by every page of the tab.
 * (Contract placeholder: the uploads developer replaces the bodies.)
 */
import type { Accessor } from "solid-js";

export type UploadStatus = "queued" | "uploading" | "done" | "failed" | "cancelled";

export interface UploadTask {
  id: string;
  name: string;
  size: number;
  folderId: string | null;
  status: UploadStatus;
  progress: number;
  error?: string;
  file: File;
}

/** A file with the directories above it (relative to what was chosen or dropped). */
export interface TreeFile {
  file: File;
  directories: string[];
}

/** What one file's upload ends as: the completed file's id, or the reason it did not finish. */
export type UploadOutcome =
  | { status: "done"; fileId: string }
  | { status: "failed"; error: string }
  | { status: "cancelled" };

/** The tasks, in the order they were queued. */
export const uploadTasks: Accessor<readonly UploadTask[]> = () => [];

/** Queues files into one folder; one promise per file settles when its task ends. */
export function enqueueFiles(
  files: readonly File[],
  folderId: string | null,
): Promise<UploadOutcome>[] {
  void files;
  void folderId;
  return [];
}

/**
 * Creates the folders of a tree (shortest paths first, one after another) inside the target folder,
 * then queues every file into the folder made for its directories. Rejects, queueing nothing, when
 * a folder cannot be created.
 */
export async function uploadTree(
  files: readonly TreeFile[],
  folderId: string | null,
): Promise<Promise<UploadOutcome>[]> {
  void files;
  void folderId;
  return [];
}

export function cancelUpload(taskId: string): void {
  void taskId;
}
export function retryUpload(taskId: string): void {
  void taskId;
}
export function clearFinished(): void {}
export function uploadTotals(): { done: number; total: number } {
  return { done: 0, total: 0 };
}
export function uploadsActive(): boolean {
  return false;
}
