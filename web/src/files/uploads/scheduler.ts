/**
 * The upload queue: tasks in a store, at most three uploading at once, the rest waiting in
 * order. Each task asks the service for an upload address, sends the bytes straight to the
 * object store, then marks the file complete; a task that fails or is cancelled after its file
 * record was made removes that record again. The queue reaches the network only through its
 * transport, so it runs the same against the service and against a stand-in.
 */
import { createStore, produce } from "solid-js/store";
import { displayMessage, fireAndReport } from "../../lib/core/api/errors";
import { contentTypeFor } from "../kinds";
import { folderPaths, pathKey } from "./tree";
import type { TreeFile, UploadOutcome, UploadTask } from "./queue";

export interface UploadAddress {
  url: string;
  headers: { name: string; value: string }[];
}

/** The answer to asking for an upload: the new, not yet complete file record and where to send it. */
export interface StartedUpload {
  file: { id: string };
  upload: UploadAddress;
}

export interface UploadRequest {
  name: string;
  size: number;
  contentType: string;
  folderId: string | null;
}

/** The requests one upload makes. */
export interface UploadTransport {
  /** Creates the file record and hands out its upload address. */
  start(request: UploadRequest): Promise<StartedUpload>;
  /**
   * Sends the bytes with exactly the address's headers, reporting loaded and total bytes.
   * Rejects with the message to show when the store refuses or the connection breaks, and with
   * an abort error when the signal fires.
   */
  put(
    upload: UploadAddress,
    file: Blob,
    progress: (loaded: number, total: number) => void,
    signal: AbortSignal,
  ): Promise<void>;
  complete(fileId: string): Promise<unknown>;
  /** Removes an incomplete file record without telling the user anything. */
  purge(fileId: string): Promise<unknown>;
}

export interface UploadQueueDeps {
  transport: UploadTransport;
  createFolder(name: string, parentId: string | null): Promise<{ id: string }>;
  refreshListings(): unknown;
  isLeaving(): boolean;
  /** Where failures that nobody sees go (telemetry). */
  report(error: unknown): void;
  newId?(): string;
}

export const MAX_UPLOADING = 3;
const PROGRESS_EVERY_MS = 100;
const REFRESH_EVERY_MS = 500;

/** A running task's handle: how to stop it, and whether it was stopped on purpose. */
interface Run {
  controller: AbortController;
  cancelled: boolean;
  /** The page is going: the run ends without touching the store or the service. */
  torn: boolean;
}

export function createUploadQueue(deps: UploadQueueDeps) {
  const newId = deps.newId ?? (() => crypto.randomUUID());
  const [state, setState] = createStore<{ tasks: UploadTask[] }>({ tasks: [] });
  const runs = new Map<string, Run>();
  const outcomes = new Map<string, (outcome: UploadOutcome) => void>();

  const taskOf = (id: string) => state.tasks.find((t) => t.id === id);
  const update = (id: string, change: Partial<UploadTask>) =>
    setState(
      produce((s) => {
        const task = s.tasks.find((t) => t.id === id);
        if (task) Object.assign(task, change);
      }),
    );

  /** Each file's promise settles once, when its task first ends. */
  function settle(id: string, outcome: UploadOutcome) {
    const resolve = outcomes.get(id);
    outcomes.delete(id);
    resolve?.(outcome);
  }

  // Listings are refreshed after tasks end, at most once per 500 ms, the last one trailing.
  let lastRefresh = -Infinity;
  let refreshTimer: ReturnType<typeof setTimeout> | undefined;
  function refreshNow() {
    if (deps.isLeaving()) return;
    lastRefresh = Date.now();
    Promise.resolve()
      .then(() => deps.refreshListings())
      .catch(() => {});
  }
  function refreshSoon() {
    if (refreshTimer !== undefined) return;
    const wait = lastRefresh + REFRESH_EVERY_MS - Date.now();
    if (wait <= 0) return refreshNow();
    refreshTimer = setTimeout(() => {
      refreshTimer = undefined;
      refreshNow();
    }, wait);
  }

  function pump() {
    if (deps.isLeaving()) return;
    let uploading = state.tasks.filter((t) => t.status === "uploading").length;
    for (const task of state.tasks) {
      if (uploading >= MAX_UPLOADING) break;
      if (task.status !== "queued") continue;
      uploading++;
      void run(task.id);
    }
  }

  /** Progress reaches the task at most every 100 ms; the latest value is applied last. */
  function progressReporter(id: string) {
    let at = -Infinity;
    let latest = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const apply = () => {
      at = Date.now();
      if (taskOf(id)?.status === "uploading") update(id, { progress: latest });
    };
    return {
      report(loaded: number, total: number) {
        latest = total > 0 ? Math.min(1, Math.max(0, loaded / total)) : 0;
        const since = Date.now() - at;
        if (since >= PROGRESS_EVERY_MS) apply();
        else
          timer ??= setTimeout(() => {
            timer = undefined;
            apply();
          }, PROGRESS_EVERY_MS - since);
      },
      stop() {
        if (timer !== undefined) clearTimeout(timer);
        timer = undefined;
      },
    };
  }

  async function run(id: string): Promise<void> {
    const task = taskOf(id);
    if (!task) return;
    const file = task.file;
    const handle: Run = { controller: new AbortController(), cancelled: false, torn: false };
    runs.set(id, handle);
    update(id, { status: "uploading", progress: 0, error: undefined });
    const progress = progressReporter(id);
    let fileId: string | undefined;
    try {
      // Not aborted: once asked for, the record is made on the service, and only knowing its id
      // lets a cancelled task remove it again.
      const started = await deps.transport.start({
        name: task.name,
        size: task.size,
        // Its own type, else the one its extension stands for, else "".
        contentType: contentTypeFor(file.name, file.type ?? ""),
        folderId: task.folderId,
      });
      fileId = started.file.id;
      if (handle.cancelled || handle.torn) throw cancelledError();
      await deps.transport.put(started.upload, file, progress.report, handle.controller.signal);
      progress.stop();
      if (handle.cancelled || handle.torn) throw cancelledError();
      // The bytes are in the store: a cancel from here on comes too late and is not honoured.
      await deps.transport.complete(fileId);
      if (handle.torn) return;
      update(id, { status: "done", progress: 1, error: undefined });
      settle(id, { status: "done", fileId });
    } catch (error) {
      progress.stop();
      if (handle.torn) return;
      if (handle.cancelled) {
        update(id, { status: "cancelled", error: undefined });
        settle(id, { status: "cancelled" });
      } else {
        const message = displayMessage(error);
        update(id, { status: "failed", error: message });
        settle(id, { status: "failed", error: message });
      }
      if (fileId !== undefined && !deps.isLeaving())
        fireAndReport(deps.transport.purge(fileId), deps.report);
    } finally {
      if (runs.get(id) === handle) runs.delete(id);
    }
    refreshSoon();
    pump();
  }

  function addTask(
    file: File,
    folderId: string | null,
  ): { taskId: string; outcome: Promise<UploadOutcome> } {
    const id = newId();
    const outcome = new Promise<UploadOutcome>((resolve) => outcomes.set(id, resolve));
    const task: UploadTask = {
      id,
      name: file.name,
      size: file.size,
      folderId,
      status: "queued",
      progress: 0,
      error: undefined,
      file,
    };
    setState("tasks", (tasks) => [...tasks, task]);
    return { taskId: id, outcome };
  }

  function enqueueFile(file: File, folderId: string | null) {
    const queued = addTask(file, folderId);
    pump();
    return queued;
  }

  function enqueueFiles(files: readonly File[], folderId: string | null) {
    const queued = files.map((file) => addTask(file, folderId).outcome);
    pump();
    return queued;
  }

  async function uploadTree(files: readonly TreeFile[], folderId: string | null) {
    const made = new Map<string, string>();
    try {
      for (const path of folderPaths(files)) {
        const parent = path.length === 1 ? folderId : made.get(pathKey(path.slice(0, -1)))!;
        const folder = await deps.createFolder(path[path.length - 1], parent);
        made.set(pathKey(path), folder.id);
      }
    } finally {
      // Folders made before a failure stay, so the listings show them either way.
      if (made.size > 0) refreshSoon();
    }
    const queued = files.map(
      ({ file, directories }) =>
        addTask(file, directories.length > 0 ? made.get(pathKey(directories))! : folderId).outcome,
    );
    pump();
    return queued;
  }

  function cancelUpload(taskId: string) {
    const task = taskOf(taskId);
    if (task?.status === "queued") {
      update(taskId, { status: "cancelled" });
      settle(taskId, { status: "cancelled" });
      refreshSoon();
    } else if (task?.status === "uploading") {
      const handle = runs.get(taskId);
      if (!handle) return;
      handle.cancelled = true;
      handle.controller.abort();
    }
  }

  function retryUpload(taskId: string) {
    const task = taskOf(taskId);
    if (task?.status !== "failed" && task?.status !== "cancelled") return;
    update(taskId, { status: "queued", progress: 0, error: undefined });
    pump();
  }

  function clearFinished() {
    setState("tasks", (tasks) =>
      tasks.filter((t) => t.status === "queued" || t.status === "uploading"),
    );
  }

  function uploadTotals(): { done: number; total: number } {
    let done = 0;
    let total = 0;
    for (const t of state.tasks) {
      if (t.status === "cancelled") continue;
      total += t.size;
      done += t.status === "done" ? t.size : t.size * t.progress;
    }
    return { done, total };
  }

  function uploadsActive(): boolean {
    return state.tasks.some((t) => t.status === "queued" || t.status === "uploading");
  }

  /** The page is going: every transfer is aborted, every promise settles, the list empties. */
  function teardown() {
    for (const handle of runs.values()) {
      handle.torn = true;
      handle.controller.abort();
    }
    runs.clear();
    for (const id of [...outcomes.keys()]) settle(id, { status: "cancelled" });
    if (refreshTimer !== undefined) clearTimeout(refreshTimer);
    refreshTimer = undefined;
    setState("tasks", []);
  }

  return {
    tasks: () => state.tasks as readonly UploadTask[],
    enqueueFile,
    enqueueFiles,
    uploadTree,
    cancelUpload,
    retryUpload,
    clearFinished,
    uploadTotals,
    uploadsActive,
    teardown,
  };
}

export type UploadQueue = ReturnType<typeof createUploadQueue>;

function cancelledError(): Error {
  const e = new Error("The upload was cancelled");
  e.name = "AbortError";
  return e;
}
