/**
 * The telemetry sender: two queues cut into batches for POST /api/beacon. A send starts at once
 * when 20 items wait, otherwise 5 seconds after the first waiting item. Failures are ignored.
 */
export interface Batch {
  version: string;
  sentAt: string;
  events: unknown[];
  telemetry: unknown[];
}

export interface SenderDeps {
  version: string;
  /** Sends one batch body; `hiding` says the page is being hidden or unloaded. */
  transport: (body: string, hiding: boolean) => Promise<unknown> | void;
  setTimer?: (fn: () => void, ms: number) => unknown;
  clearTimer?: (handle: unknown) => void;
  now?: () => string;
}

const ITEM_LIMIT = 59800;
const BATCH_LIMIT = 60000;
const ENVELOPE = 200;
const PER_LIST = 20;

const utf8 = new TextEncoder();
const sizeOf = (v: unknown) => utf8.encode(JSON.stringify(v)).length + 1;

/** Cuts every waiting item into batches; oversized items are dropped. */
export function cutBatches(
  events: unknown[],
  telemetry: unknown[],
): { events: unknown[]; telemetry: unknown[] }[] {
  const out: { events: unknown[]; telemetry: unknown[] }[] = [];
  const ev = events.slice();
  const te = telemetry.slice();
  while (ev.length || te.length) {
    const batch = { events: [] as unknown[], telemetry: [] as unknown[] };
    let budget = ENVELOPE;
    for (const [queue, list] of [
      [ev, batch.events],
      [te, batch.telemetry],
    ] as const) {
      while (queue.length) {
        const size = sizeOf(queue[0]);
        if (size > ITEM_LIMIT) {
          queue.shift();
          continue;
        }
        if (list.length < PER_LIST && budget + size <= BATCH_LIMIT) {
          list.push(queue.shift());
          budget += size;
        } else break;
      }
    }
    if (batch.events.length || batch.telemetry.length) out.push(batch);
  }
  return out;
}

export function createSender(deps: SenderDeps) {
  const events: unknown[] = [];
  const telemetry: unknown[] = [];
  const setTimer = deps.setTimer ?? ((fn, ms) => setTimeout(fn, ms));
  const clearTimer = deps.clearTimer ?? ((h) => clearTimeout(h as ReturnType<typeof setTimeout>));
  const now = deps.now ?? (() => new Date().toISOString());
  let timer: unknown;
  let immediate = false;

  /** Takes everything waiting out of the queues and sends it in as many batches as needed. */
  function flush(hiding = false): void {
    if (timer !== undefined) clearTimer(timer);
    timer = undefined;
    immediate = false;
    const batches = cutBatches(events.splice(0), telemetry.splice(0));
    for (const b of batches) {
      const body: Batch = { version: deps.version, sentAt: now(), ...b };
      try {
        const r = deps.transport(JSON.stringify(body), hiding);
        if (r && typeof (r as Promise<unknown>).catch === "function")
          (r as Promise<unknown>).catch(() => {});
      } catch {
        /* telemetry never disturbs the user */
      }
    }
  }

  // A full queue sends at once, after the current burst of reports has been queued.
  function schedule(): void {
    if (events.length + telemetry.length >= PER_LIST) {
      if (!immediate) {
        immediate = true;
        queueMicrotask(() => {
          if (immediate) flush();
        });
      }
    } else if (timer === undefined) timer = setTimer(() => flush(), 5000);
  }

  return {
    event(item: unknown) {
      events.push(item);
      schedule();
    },
    telemetry(item: unknown) {
      telemetry.push(item);
      schedule();
    },
    flush,
    waiting: () => events.length + telemetry.length,
  };
}
