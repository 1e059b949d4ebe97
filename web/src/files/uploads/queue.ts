/**
 * The upload queue shared by every page of the tab. It lives as long as the page: leaving the
 * page aborts every transfer and empties it, and the leave guard asks before that happens while
 * files are still uploading.
 */
import type { Accessor } from "solid-js";
import { isLeaving, onTeardown } from "../../lib/core/auth/leavePage";
import { setUploadsCheck } from "../../lib/core/shell/leaveGuard";
import { reportError } from "../../lib/core/telemetry";
import { invalidateFileListings } from "../data";
import { createUploadQueue } from "./scheduler";
import { createFolder, serviceTransport } from "./transport";

export type UploadStatus = "queued" | "uploading" | "done" | "failed" | "cancelled";

export interface UploadTask {
  /** A random UUID made here. */
  id: string;
  name: string;
  size: number;
  folderId: string | null;
  status: UploadStatus;
  /** 0 to 1. */
  progress: number;
  /** What went wrong, for failed tasks. */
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

const queue = createUploadQueue({
  transport: serviceTransport,
  createFolder,
  refreshListings: invalidateFileListings,
  isLeaving,
  report: (error) => reportError(error),
});

setUploadsCheck(() => queue.uploadsActive());
onTeardown(() => queue.teardown());
if (typeof window !== "undefined") {
  // The desktop host's quit hides the page with a synthetic page-hide: uploads stop as when leaving.
  window.addEventListener("pagehide", (e) => {
    if (!(e as PageTransitionEvent).persisted) queue.teardown();
  });
}

/** The tasks, in the order they were queued. */
export const uploadTasks: Accessor<readonly UploadTask[]> = queue.tasks;

/**
 * Queues files into one folder (null: the top). One promise per file settles when its task first
 * ends: done with the file's id, failed with the message shown, or cancelled (also when the page
 * is left). A later retry from the panel does not settle it again.
 */
export function enqueueFiles(
  files: readonly File[],
  folderId: string | null,
): Promise<UploadOutcome>[] {
  return queue.enqueueFiles(files, folderId);
}

/** Queues one file and also gives its task id, for callers that cancel it themselves. */
export function enqueueUpload(
  file: File,
  folderId: string | null,
): { taskId: string; outcome: Promise<UploadOutcome> } {
  return queue.enqueueFile(file, folderId);
}

/**
 * Creates the folders of a tree (shortest paths first, one after another) inside the target folder,
 * then queues every file into the folder made for its directories. Rejects, queueing nothing, when
 * a folder cannot be created.
 */
export function uploadTree(
  files: readonly TreeFile[],
  folderId: string | null,
): Promise<Promise<UploadOutcome>[]> {
  return queue.uploadTree(files, folderId);
}

/** A queued task is cancelled at once; an uploading one has its transfer aborted. */
export function cancelUpload(taskId: string): void {
  queue.cancelUpload(taskId);
}
/** A failed or cancelled task goes back to the queue. */
export function retryUpload(taskId: string): void {
  queue.retryUpload(taskId);
}
/** Keeps only the tasks that are queued or uploading. */
export function clearFinished(): void {
  queue.clearFinished();
}
/** Bytes over every task that was not cancelled: all done ones plus the uploaded share of the rest. */
export function uploadTotals(): { done: number; total: number } {
  return queue.uploadTotals();
}
/** True while a task uploads or waits. */
export function uploadsActive(): boolean {
  return queue.uploadsActive();
}
