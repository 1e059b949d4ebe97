import { query as routerQuery, revalidate as routerRevalidate } from "@solidjs/router";
import { createEffect, createSignal, on, startTransition, type Accessor } from "solid-js";
import { identityOf } from "./keys";
import { LastGoodStore, withLastGood, type RefreshProblem } from "./lastGood";
import type { Page } from "../records/pages";

export { memoWithExpiry, busyTracker, singleBusy, exclusive, debounce } from "./helpers";
export { collectAllPages } from "../records/pages";
export { expandedListing } from "./expanded";
export { useInfiniteList, type PagedLoader } from "./infinite";
export { keptWhileDeleting, useKeptWhileDeleting, type KeptDeletion } from "./kept";
export type { RefreshProblem };

const lastGood = new LastGoodStore(300);
const problemListeners = new Set<(p: RefreshProblem) => void>();

/** Subscribes to failed refreshes that were covered by a last good value. */
export function onRefreshProblem(listener: (p: RefreshProblem) => void): () => void {
  problemListeners.add(listener);
  return () => problemListeners.delete(listener);
}

/** Marks the matching entries stale and reloads every view that reads one; "*" or nothing: all. */
export function revalidate(prefixes?: readonly string[]): Promise<void> {
  if (!prefixes || prefixes.includes("*")) return routerRevalidate() as Promise<void>;
  return routerRevalidate([...prefixes]) as Promise<void>;
}

/**
 * A cached query under "<area>:<thing>", wrapped with the last-good fallback: a failed refresh
 * of an entry that loaded before shows the old value and a notice instead of blanking the page.
 */
export function query<A extends unknown[], R>(fn: (...args: A) => Promise<R>, key: string) {
  return routerQuery((...args: A) => {
    const identity = identityOf(key, args);
    return withLastGood(
      lastGood,
      identity,
      () => fn(...args),
      (problem) => problemListeners.forEach((l) => l(problem)),
      () => void routerRevalidate(identity),
    );
  }, key);
}

export type Invalidation<A extends unknown[], R> =
  readonly string[] | ((result: R, args: A) => readonly string[]);

/** Resolves once the running transition (the reloads a change triggered) has settled. */
export function settled(): Promise<void> {
  return startTransition(() => {});
}

export interface Mutation<A extends unknown[], R> {
  (...args: A): Promise<R>;
  /** A variant that first writes optimistic values, dropped on failure or once reloads settle. */
  optimistic(apply: (...args: A) => () => void): (...args: A) => Promise<R>;
}

/** A change of data that names the queries it makes stale. */
export function mutation<A extends unknown[], R>(
  fn: (...args: A) => Promise<R>,
  invalidates: Invalidation<A, R>,
): Mutation<A, R> {
  const run = async (...args: A): Promise<R> => {
    const result = await fn(...args);
    const list = typeof invalidates === "function" ? invalidates(result, args) : invalidates;
    await revalidate(list);
    return result;
  };
  const m = run as Mutation<A, R>;
  m.optimistic =
    (apply) =>
    async (...args: A) => {
      let drop: () => void = () => {};
      await startTransition(() => {
        drop = apply(...args);
      });
      try {
        const result = await run(...args);
        await settled();
        drop();
        return result;
      } catch (error) {
        drop();
        throw error;
      }
    };
  return m;
}

/** Calls back with the result once the promise resolved and the view's reloads have settled. */
export function whenSettled<T>(promise: Promise<T>, callback: (result: T) => void): void {
  promise.then(
    async (result) => {
      await settled();
      callback(result);
    },
    () => {},
  );
}
