/**
 * One save queue per open diagram:
 * 1. every change schedules a save of the whole scene 500 ms later (restarting the wait); the
 *    status becomes pending and the scene goes to the device record at once;
 * 2. a save sends the serialised scene with the version held; when asked for keepalive (the page
 *    hides) and the body is at most 60,000 bytes of UTF-8, the request uses keepalive;
 * 3. on a version conflict it rebases (reads the diagram, merges, saves the merged scene with the
 *    new version), at most 5 times per round;
 * 4. other failures: not retryable means failed; otherwise retrying after 5, 10, 20, 40, then 60
 *    seconds; once the canvas closed, at most 5 attempts;
 * 5. with nothing pending the status is saved and the device record is removed.
 * One request at a time; edits made meanwhile go in the next request.
 */
export type SaveStatus =
  | { kind: "saved" }
  | { kind: "pending" }
  | { kind: "saving" }
  | { kind: "retrying"; error: string }
  | { kind: "failed"; error: string };

export interface SaveDeps {
  /** The scene as it is to be saved now. */
  serialise(): string;
  send(scene: string, version: number, keepalive: boolean): Promise<{ version: number }>;
  /** Reads the stored diagram and merges its scene into the editor; answers its version. */
  rebase(): Promise<number>;
  /** Writes the unsaved record; false when the device refused it. */
  writeDevice(scene: string): boolean;
  clearDevice(savedScene: string): void;
  isConflict(error: unknown): boolean;
  isRetryable(error: unknown): boolean;
  message(error: unknown): string;
  onStatus(status: SaveStatus, deviceStored: boolean): void;
}

export const SAVE_DELAY_MS = 500;
export const KEEPALIVE_MAX_BYTES = 60_000;
export const SCENE_MAX_BYTES = 16 * 1024 * 1024;
export const MAX_REBASES = 5;
export const RETRY_DELAYS_MS = [5000, 10000, 20000, 40000, 60000];
export const ATTEMPTS_AFTER_CLOSE = 5;
export const TOO_BIG =
  "This diagram is over 16 MiB, too big to save. Remove some of it; your edits are kept on this device";

const utf8Length = (s: string) => new TextEncoder().encode(s).length;

export class SaveQueue {
  status: SaveStatus = { kind: "saved" };
  deviceStored = true;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private retryTimer: ReturnType<typeof setTimeout> | undefined;
  private running: Promise<void> | null = null;
  private dirty = false;
  private changes = 0;
  private failures = 0;
  private closed = false;
  private attemptsAfterClose = 0;
  private idle: (() => void)[] = [];

  constructor(
    private deps: SaveDeps,
    public version: number,
  ) {}

  private set(status: SaveStatus): void {
    this.status = status;
    this.deps.onStatus(status, this.deviceStored);
  }

  /** A change happened: keep it on the device and save it shortly. */
  changed(): void {
    this.changes++;
    this.deviceStored = this.deps.writeDevice(this.deps.serialise());
    if (this.status.kind !== "retrying" && this.status.kind !== "failed")
      this.set({ kind: "pending" });
    else this.deps.onStatus(this.status, this.deviceStored);
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = undefined;
      void this.flush();
    }, SAVE_DELAY_MS);
  }

  hasPending(): boolean {
    return this.status.kind !== "saved" || this.timer !== undefined || this.running !== null;
  }

  /** Saves now (the page hides or leaves: `keepalive`). */
  flush(keepalive = false): Promise<void> {
    clearTimeout(this.timer);
    this.timer = undefined;
    if (this.running) {
      this.dirty = true;
      return this.running;
    }
    if (this.status.kind === "saved" && this.changes === 0) return Promise.resolve();
    clearTimeout(this.retryTimer);
    this.retryTimer = undefined;
    this.running = this.round(keepalive).finally(() => {
      this.running = null;
      if (!this.hasPending()) this.idle.splice(0).forEach((r) => r());
    });
    return this.running;
  }

  private async round(keepalive: boolean): Promise<void> {
    let rebases = 0;
    for (;;) {
      this.dirty = false;
      const seen = this.changes;
      const scene = this.deps.serialise();
      if (utf8Length(scene) > SCENE_MAX_BYTES) {
        this.set({ kind: "failed", error: TOO_BIG });
        return;
      }
      if (this.closed && this.attemptsAfterClose++ >= ATTEMPTS_AFTER_CLOSE) return;
      if (this.status.kind === "pending") this.set({ kind: "saving" });
      try {
        const bodyBytes = utf8Length(JSON.stringify({ scene, version: this.version }));
        const answer = await this.deps.send(
          scene,
          this.version,
          keepalive && bodyBytes <= KEEPALIVE_MAX_BYTES,
        );
        this.version = answer.version;
        this.failures = 0;
      } catch (error) {
        if (this.deps.isConflict(error) && rebases < MAX_REBASES) {
          rebases++;
          try {
            this.version = await this.deps.rebase();
          } catch (e) {
            if (this.failAfter(e)) return;
            return;
          }
          this.dirty = true;
          continue;
        }
        this.failAfter(error);
        return;
      }
      if (this.dirty || this.changes !== seen) {
        if (this.timer !== undefined) {
          this.set({ kind: "pending" });
          return;
        }
        continue;
      }
      this.changes = 0;
      this.deps.clearDevice(scene);
      this.deviceStored = true;
      this.set({ kind: "saved" });
      return;
    }
  }

  /** Reports a failed save and, when it may pass later, schedules the next attempt. */
  private failAfter(error: unknown): boolean {
    const text = this.deps.message(error);
    if (!this.deps.isRetryable(error)) {
      this.set({ kind: "failed", error: text });
      return true;
    }
    const delay = RETRY_DELAYS_MS[Math.min(this.failures, RETRY_DELAYS_MS.length - 1)]!;
    this.failures++;
    this.set({ kind: "retrying", error: text });
    if (!this.closed || this.attemptsAfterClose < ATTEMPTS_AFTER_CLOSE) {
      this.retryTimer = setTimeout(() => {
        this.retryTimer = undefined;
        void this.flush();
      }, delay);
    }
    return true;
  }

  /** The canvas closes: save once more; later retries are limited. */
  close(): Promise<void> {
    this.closed = true;
    return this.flush();
  }

  /** Resolves once nothing is pending. */
  whenIdle(): Promise<void> {
    if (!this.hasPending()) return Promise.resolve();
    return new Promise((r) => this.idle.push(r));
  }

  dispose(): void {
    clearTimeout(this.timer);
    clearTimeout(this.retryTimer);
    this.closed = true;
  }
}

/** The status line's text. */
export function statusText(s: SaveStatus): string {
  switch (s.kind) {
    case "saved":
      return "Saved";
    case "pending":
    case "saving":
      return "Saving…";
    case "retrying":
      return `Could not save: ${s.error.replace(/\.$/, "")}. Retrying…`;
    case "failed":
      return `Could not save: ${s.error}`;
  }
}
