import { createSignal, type Accessor } from "solid-js";

type DeletionEvent<A> = { phase: "start" | "fail" | "done"; args: A };

export interface KeptDeletion<A extends unknown[], R> {
  (...args: A): Promise<R>;
  subscribe(listener: (e: DeletionEvent<A>) => void): () => void;
}

/** Wraps a deletion so that detail views learn when it starts and when it fails. */
export function keptWhileDeleting<A extends unknown[], R>(
  deletion: (...args: A) => Promise<R>,
): KeptDeletion<A, R> {
  const listeners = new Set<(e: DeletionEvent<A>) => void>();
  const wrapped = (async (...args: A) => {
    listeners.forEach((l) => l({ phase: "start", args }));
    try {
      const r = await deletion(...args);
      listeners.forEach((l) => l({ phase: "done", args }));
      return r;
    } catch (error) {
      listeners.forEach((l) => l({ phase: "fail", args }));
      throw error;
    }
  }) as KeptDeletion<A, R>;
  wrapped.subscribe = (l) => {
    listeners.add(l);
    return () => listeners.delete(l);
  };
  return wrapped;
}

/** A value source that keeps the last value while a matching deletion is under way. */
export function useKeptWhileDeleting<T, A extends unknown[]>(
  source: Accessor<T | undefined>,
  deletion: KeptDeletion<A, unknown>,
  matches: (...args: A) => boolean,
): Accessor<T | undefined> {
  const [deleting, setDeleting] = createSignal(false);
  let last: T | undefined;
  deletion.subscribe((e) => {
    if (!matches(...e.args)) return;
    if (e.phase === "start") {
      last = source() ?? last;
      setDeleting(true);
    }
    if (e.phase === "fail") setDeleting(false);
  });
  return () => {
    const current = source();
    if (current !== undefined) {
      last = current;
      return current;
    }
    return deleting() ? last : current;
  };
}
