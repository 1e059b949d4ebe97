import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiRequestError } from "../../../src/lib/core/api/errors";
import {
  createUploadQueue,
  type StartedUpload,
  type UploadAddress,
  type UploadRequest,
} from "../../../src/files/uploads/scheduler";

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((a, b) => ((resolve = a), (reject = b)));
  return { promise, resolve, reject };
}

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

interface PutCall {
  upload: UploadAddress;
  body: Blob;
  progress: (loaded: number, total: number) => void;
  signal: AbortSignal;
  answer: Deferred<void>;
}

/** A transport whose every request waits until the test answers it. */
function fakeService() {
  const log: string[] = [];
  const starts = new Map<string, { request: UploadRequest; answer: Deferred<StartedUpload> }>();
  const puts = new Map<string, PutCall>();
  const completes = new Map<string, Deferred<unknown>>();
  const purged: string[] = [];
  let purgeFails = false;
  const idOf = (name: string) => `file-${name}`;
  const transport = {
    start(request: UploadRequest) {
      log.push(`start ${request.name}`);
      const answer = deferred<StartedUpload>();
      starts.set(request.name, { request, answer });
      return answer.promise;
    },
    put(
      upload: UploadAddress,
      body: Blob,
      progress: (l: number, t: number) => void,
      signal: AbortSignal,
    ) {
      const name = upload.url.slice(upload.url.lastIndexOf("/") + 1);
      log.push(`put ${name}`);
      const answer = deferred<void>();
      signal.addEventListener("abort", () =>
        answer.reject(new DOMException("aborted", "AbortError")),
      );
      puts.set(name, { upload, body, progress, signal, answer });
      return answer.promise;
    },
    complete(fileId: string) {
      log.push(`complete ${fileId}`);
      const answer = deferred<unknown>();
      completes.set(fileId, answer);
      return answer.promise;
    },
    purge(fileId: string) {
      purged.push(fileId);
      return purgeFails ? Promise.reject(new Error("purge failed")) : Promise.resolve();
    },
  };
  return {
    transport,
    log,
    starts,
    puts,
    completes,
    purged,
    failPurges: () => (purgeFails = true),
    /** Answers the start request of a file with an address named after it. */
    async started(name: string) {
      starts.get(name)!.answer.resolve({
        file: { id: idOf(name) },
        upload: {
          url: `http://store.test/objects/${name}`,
          headers: [{ name: "Content-Type", value: "x/y" }],
        },
      });
      await flush();
    },
    async stored(name: string) {
      puts.get(name)!.answer.resolve();
      await flush();
    },
    async completed(name: string) {
      completes.get(idOf(name))!.resolve({});
      await flush();
    },
    /** Fails one request of a file, running it through the requests before. */
    async failAt(step: "start" | "put" | "complete", name: string, error: unknown) {
      if (step === "start") starts.get(name)!.answer.reject(error);
      else {
        await this.started(name);
        if (step === "put") puts.get(name)!.answer.reject(error);
        else {
          await this.stored(name);
          completes.get(idOf(name))!.reject(error);
        }
      }
      await flush();
    },
    /** Runs a file through all three requests. */
    async finish(name: string) {
      await this.started(name);
      await this.stored(name);
      await this.completed(name);
    },
  };
}

function setup() {
  const service = fakeService();
  let leaving = false;
  const refreshes: number[] = [];
  const reported: unknown[] = [];
  const folderCalls: { name: string; parentId: string | null; answer: Deferred<{ id: string }> }[] =
    [];
  let n = 0;
  const queue = createUploadQueue({
    transport: service.transport,
    createFolder(name, parentId) {
      const answer = deferred<{ id: string }>();
      folderCalls.push({ name, parentId, answer });
      return answer.promise;
    },
    refreshListings: () => refreshes.push(Date.now()),
    isLeaving: () => leaving,
    report: (e) => reported.push(e),
    newId: () => `task-${++n}`,
  });
  const statuses = () => queue.tasks().map((t) => `${t.name}:${t.status}`);
  return {
    queue,
    service,
    refreshes,
    reported,
    folderCalls,
    statuses,
    leave: () => (leaving = true),
    idOf: (name: string) => queue.tasks().find((t) => t.name === name)!.id,
  };
}

const files = (...names: string[]) => names.map((name) => new File(["0123456789"], name));

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("the upload queue", () => {
  it("runs a file through its three requests with the listed headers and its content type", async () => {
    const s = setup();
    const [outcome] = s.queue.enqueueFiles([new File(["abc"], "report.PDF")], "folder-1");
    await flush();
    expect(s.service.starts.get("report.PDF")!.request).toEqual({
      name: "report.PDF",
      size: 3,
      contentType: "application/pdf",
      folderId: "folder-1",
    });
    await s.service.started("report.PDF");
    const put = s.service.puts.get("report.PDF")!;
    expect(put.upload.headers).toEqual([{ name: "Content-Type", value: "x/y" }]);
    expect(await put.body.text()).toBe("abc");
    await s.service.stored("report.PDF");
    expect(s.statuses()).toEqual(["report.PDF:uploading"]);
    await s.service.completed("report.PDF");
    expect(await outcome).toEqual({ status: "done", fileId: "file-report.PDF" });
    expect(s.queue.tasks()[0]).toMatchObject({ status: "done", progress: 1 });
    expect(s.service.purged).toEqual([]);
    expect(s.refreshes).toHaveLength(1);
  });

  it("uploads at most three at once and starts the rest in the order they were queued", async () => {
    const s = setup();
    s.queue.enqueueFiles(files("a", "b", "c", "d", "e"), null);
    await flush();
    expect(s.service.log).toEqual(["start a", "start b", "start c"]);
    expect(s.statuses()).toEqual([
      "a:uploading",
      "b:uploading",
      "c:uploading",
      "d:queued",
      "e:queued",
    ]);
    await s.service.finish("b");
    expect(s.service.log.at(-1)).toBe("start d");
    // A cancelled waiting task is skipped; a failed one frees its place too.
    s.queue.cancelUpload(s.idOf("e"));
    s.service.starts
      .get("a")!
      .answer.reject(new ApiRequestError({ message: "No room", status: 422 }));
    await flush();
    expect(s.statuses()).toEqual([
      "a:failed",
      "b:done",
      "c:uploading",
      "d:uploading",
      "e:cancelled",
    ]);
    expect(s.service.log.filter((l) => l.startsWith("start"))).toEqual([
      "start a",
      "start b",
      "start c",
      "start d",
    ]);
  });

  it.each([
    [
      "the store refuses the bytes",
      "put",
      new Error("Storage refused the upload (403)"),
      "Storage refused the upload (403)",
      ["file-a"],
    ],
    [
      "the connection breaks",
      "put",
      new Error("The upload was interrupted"),
      "The upload was interrupted",
      ["file-a"],
    ],
    [
      "completing is refused",
      "complete",
      new ApiRequestError({ message: "The file's contents have not arrived yet.", status: 409 }),
      "The file's contents have not arrived yet.",
      ["file-a"],
    ],
    [
      "uploads are off",
      "start",
      new ApiRequestError({
        message: "Uploads are unavailable right now. Try again later.",
        status: 503,
        code: "unavailable",
        traceId: "0123456789abcdef0123456789abcdef",
      }),
      "Uploads are unavailable right now. Try again later. (ref 01234567)",
      [],
    ],
  ] as const)(
    "when %s the task fails with its message and a record it made is removed",
    async (_what, step, error, message, purged) => {
      const s = setup();
      const [outcome] = s.queue.enqueueFiles(files("a"), null);
      await flush();
      await s.service.failAt(step, "a", error);
      expect(await outcome).toEqual({ status: "failed", error: message });
      expect(s.queue.tasks()[0]).toMatchObject({ status: "failed", error: message });
      expect(s.service.purged).toEqual(purged);
    },
  );

  it("reports a failed removal to telemetry only", async () => {
    const s = setup();
    s.service.failPurges();
    s.queue.enqueueFiles(files("a"), null);
    await flush();
    await s.service.failAt("put", "a", new Error("The upload was interrupted"));
    expect(s.queue.tasks()[0].error).toBe("The upload was interrupted");
    expect(s.reported).toHaveLength(1);
  });

  it("cancelling a waiting task ends it at once, without a request", async () => {
    const s = setup();
    const outcomes = s.queue.enqueueFiles(files("a", "b", "c", "d"), null);
    await flush();
    s.queue.cancelUpload(s.idOf("d"));
    expect(s.statuses().at(-1)).toBe("d:cancelled");
    expect(await outcomes[3]).toEqual({ status: "cancelled" });
    await s.service.finish("a");
    expect(s.service.log.filter((l) => l.startsWith("start"))).not.toContain("start d");
  });

  it("cancelling during the transfer aborts it and removes the record", async () => {
    const s = setup();
    const [outcome] = s.queue.enqueueFiles(files("a"), null);
    await flush();
    await s.service.started("a");
    s.queue.cancelUpload(s.idOf("a"));
    await flush();
    expect(s.service.puts.get("a")!.signal.aborted).toBe(true);
    expect(await outcome).toEqual({ status: "cancelled" });
    expect(s.queue.tasks()[0].status).toBe("cancelled");
    expect(s.service.purged).toEqual(["file-a"]);
  });

  it("cancelling while the record is being made sends no bytes and removes the record once made", async () => {
    const s = setup();
    s.queue.enqueueFiles(files("a"), null);
    await flush();
    s.queue.cancelUpload(s.idOf("a"));
    await s.service.started("a");
    expect(s.service.log).toEqual(["start a"]);
    expect(s.statuses()).toEqual(["a:cancelled"]);
    expect(s.service.purged).toEqual(["file-a"]);
  });

  it("retry puts a failed or cancelled task back in the queue with no error and no progress", async () => {
    const s = setup();
    s.queue.enqueueFiles(files("a"), null);
    await flush();
    await s.service.started("a");
    s.service.puts.get("a")!.progress(5, 10);
    await s.service.failAt("put", "a", new Error("The upload was interrupted"));
    expect(s.queue.tasks()[0]).toMatchObject({ status: "failed", progress: 0.5 });
    s.queue.retryUpload(s.idOf("a"));
    expect(s.queue.tasks()[0]).toMatchObject({ status: "uploading", progress: 0 });
    expect(s.queue.tasks()[0].error).toBeUndefined();
    await flush();
    expect(s.service.log.filter((l) => l === "start a")).toHaveLength(2);
    await s.service.finish("a");
    expect(s.statuses()).toEqual(["a:done"]);
    // Done tasks are not retried.
    s.queue.retryUpload(s.idOf("a"));
    expect(s.statuses()).toEqual(["a:done"]);
  });

  it("clearing finished tasks keeps the waiting and uploading ones", async () => {
    const s = setup();
    s.queue.enqueueFiles(files("done", "failed", "up", "wait", "gone"), null);
    await flush();
    s.queue.cancelUpload(s.idOf("gone"));
    await s.service.finish("done");
    await s.service.failAt("start", "failed", new Error("no"));
    await flush();
    expect(s.statuses()).toEqual([
      "done:done",
      "failed:failed",
      "up:uploading",
      "wait:uploading",
      "gone:cancelled",
    ]);
    s.queue.clearFinished();
    expect(s.statuses()).toEqual(["up:uploading", "wait:uploading"]);
  });

  it("totals count done tasks whole and the rest by progress, leaving cancelled ones out", async () => {
    const s = setup();
    const sized = (name: string, n: number) => new File([new Uint8Array(n)], name);
    s.queue.enqueueFiles(
      [sized("done", 100), sized("half", 200), sized("gone", 400), sized("wait", 50)],
      null,
    );
    await flush();
    await s.service.finish("done");
    await s.service.started("half");
    s.service.puts.get("half")!.progress(100, 200);
    await s.service.started("gone");
    s.queue.cancelUpload(s.idOf("gone"));
    await flush();
    // "wait" took the freed place and has made no progress yet.
    expect(s.queue.uploadTotals()).toEqual({ done: 100 + 100, total: 100 + 200 + 50 });
    expect(s.queue.uploadsActive()).toBe(true);
  });

  it("updates progress at most every 100 ms, ending on the latest value", async () => {
    const s = setup();
    s.queue.enqueueFiles(files("a"), null);
    await flush();
    await s.service.started("a");
    const { progress } = s.service.puts.get("a")!;
    const shown = () => s.queue.tasks()[0].progress;
    progress(1, 10);
    expect(shown()).toBe(0.1);
    vi.advanceTimersByTime(30);
    progress(2, 10);
    vi.advanceTimersByTime(30);
    progress(4, 10);
    expect(shown()).toBe(0.1);
    vi.advanceTimersByTime(40);
    expect(shown()).toBe(0.4);
    vi.advanceTimersByTime(500);
    expect(shown()).toBe(0.4);
  });

  it("refreshes the listings after tasks end at most once per 500 ms, the last change trailing", async () => {
    const s = setup();
    s.queue.enqueueFiles(files("a", "b", "c"), null);
    await flush();
    await s.service.finish("a");
    expect(s.refreshes).toHaveLength(1);
    vi.advanceTimersByTime(100);
    await s.service.finish("b");
    vi.advanceTimersByTime(100);
    await s.service.failAt("start", "c", new Error("no"));
    expect(s.refreshes).toHaveLength(1);
    vi.advanceTimersByTime(300);
    await flush();
    expect(s.refreshes).toHaveLength(2);
    vi.advanceTimersByTime(5000);
    await flush();
    expect(s.refreshes).toHaveLength(2);
  });
});

describe("uploading a tree", () => {
  const treeFiles = () => [
    { file: new File(["1"], "slides.pdf"), directories: ["course", "week1"] },
    { file: new File(["2"], "notes.txt"), directories: ["course"] },
    { file: new File(["3"], "top.txt"), directories: [] },
  ];

  it("makes each folder once, parents first and one after another, then queues each file into its folder", async () => {
    const s = setup();
    const queued = s.queue.uploadTree(treeFiles(), "target");
    await flush();
    expect(s.folderCalls.map((c) => [c.name, c.parentId])).toEqual([["course", "target"]]);
    s.folderCalls[0].answer.resolve({ id: "f-course" });
    await flush();
    expect(s.folderCalls.map((c) => [c.name, c.parentId])).toEqual([
      ["course", "target"],
      ["week1", "f-course"],
    ]);
    expect(s.queue.tasks()).toEqual([]);
    s.folderCalls[1].answer.resolve({ id: "f-week1" });
    expect(await queued).toHaveLength(3);
    expect(s.queue.tasks().map((t) => [t.name, t.folderId])).toEqual([
      ["slides.pdf", "f-week1"],
      ["notes.txt", "f-course"],
      ["top.txt", "target"],
    ]);
    expect(s.refreshes).toHaveLength(1);
  });

  it("stops before queueing anything when a folder cannot be made", async () => {
    const s = setup();
    const queued = s.queue.uploadTree(treeFiles(), null);
    await flush();
    s.folderCalls[0].answer.resolve({ id: "f-course" });
    await flush();
    s.folderCalls[1].answer.reject(new ApiRequestError({ message: "Names must be unique" }));
    await expect(queued).rejects.toThrow("Names must be unique");
    expect(s.queue.tasks()).toEqual([]);
    expect(s.service.log).toEqual([]);
    // The folder made before the failure is shown.
    expect(s.refreshes).toHaveLength(1);
  });

  it("queues files without directories straight into the target, making no folders", async () => {
    const s = setup();
    await s.queue.uploadTree([{ file: new File([""], "a"), directories: [] }], null);
    expect(s.folderCalls).toEqual([]);
    expect(s.refreshes).toEqual([]);
    expect(s.queue.tasks().map((t) => t.folderId)).toEqual([null]);
  });
});

describe("leaving the page", () => {
  it("starts nothing while the page is being left", async () => {
    const s = setup();
    s.leave();
    s.queue.enqueueFiles(files("a"), null);
    await flush();
    expect(s.service.log).toEqual([]);
    expect(s.queue.uploadsActive()).toBe(true);
  });

  it("teardown aborts every transfer, settles every promise and empties the list without removing records", async () => {
    const s = setup();
    const outcomes = s.queue.enqueueFiles(files("a", "b", "c", "d"), null);
    await flush();
    await s.service.started("a");
    s.leave();
    s.queue.teardown();
    expect(s.queue.tasks()).toEqual([]);
    expect(s.service.puts.get("a")!.signal.aborted).toBe(true);
    expect(await Promise.all(outcomes)).toEqual(Array(4).fill({ status: "cancelled" }));
    await s.service.started("b");
    await flush();
    expect(s.service.purged).toEqual([]);
    expect(s.service.log).toEqual(["start a", "start b", "start c", "put a"]);
    expect(s.queue.uploadsActive()).toBe(false);
  });
});
