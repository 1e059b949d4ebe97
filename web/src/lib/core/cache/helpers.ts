import { createSignal, type Accessor } from "solid-js";

/** A least-recently-used memo of promises that expire after a lifetime. */
export function memoWithExpiry<T>(size: number, lifetimeMs: number, now: () => number = Date.now) {
  const entries = new Map<string, { at: number; promise: Promise<T> }>();
  return {
    read(key: string, load: () => Promise<T>): Promise<T> {
      const hit = entries.get(key);
      if (hit && now() - hit.at < lifetimeMs) {
        entries.delete(key);
        entries.set(key, hit);
        return hit.promise;
      }
      const promise = load();
      const entry = { at: now(), promise };
      entries.delete(key);
      entries.set(key, entry);
      promise.catch(() => {
        if (entries.get(key) === entry) entries.delete(key);
      });
      while (entries.size > size) entries.delete(entries.keys().next().value as string);
      return promise;
    },
    clear(): void {
      entries.clear();
    },
  };
}

/** At most one busy key at a time; presses while busy run nothing. */
export function busyTracker() {
  const [busy, setBusy] = createSignal<string | undefined>(undefined);
  return {
    busy: busy as Accessor<string | undefined>,
    isBusy: (key?: string) => (key === undefined ? busy() !== undefined : busy() === key),
    async track<T>(key: string, action: () => Promise<T>): Promise<T | undefined> {
      if (busy() !== undefined) return undefined;
      setBusy(key);
      try {
        return await action();
      } finally {
        setBusy(undefined);
      }
    },
  };
}

/** A busy tracker for a single button. */
export function singleBusy() {
  const t = busyTracker();
  return {
    busy: () => t.busy() !== undefined,
    track: <T>(action: () => Promise<T>) => t.track("one", action),
  };
}

/** A version of an action that ignores calls while a previous call still runs. */
export function exclusive<A extends unknown[], R>(action: (...args: A) => Promise<R>) {
  let running = false;
  return async (...args: A): Promise<R | undefined> => {
    if (running) return undefined;
    running = true;
    try {
      return await action(...args);
    } finally {
      running = false;
    }
  };
}

/** Runs a function once, `delay` after the last call, with the last call's arguments. */
export function debounce<A extends unknown[]>(fn: (...args: A) => void, delay: number) {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const call = (...args: A) => {
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      fn(...args);
    }, delay);
  };
  call.clear = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };
  return call;
}
