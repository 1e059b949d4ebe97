import { createEffect, createSignal, on, type Accessor } from "solid-js";
import type { Page } from "../records/pages";

export type PagedLoader<Args, T> = (args: Args, cursor: string | undefined) => Promise<Page<T>>;

/** The "show more" list: cursors of the loaded pages, restarting when the arguments change. */
export function useInfiniteList<Args, T>(load: PagedLoader<Args, T>, args: Accessor<Args>) {
  const [pages, setPages] = createSignal<Page<T>[]>([]);
  const [pending, setPending] = createSignal(false);
  const [error, setError] = createSignal<unknown>();
  let generation = 0;
  let ahead: { cursor: string; promise: Promise<Page<T>> } | undefined;

  const fetchPage = (cursor: string | undefined) => {
    if (cursor !== undefined && ahead?.cursor === cursor) return ahead.promise;
    return load(args(), cursor);
  };
  const loadNext = async (first: boolean) => {
    const gen = generation;
    const cursor = first ? undefined : (pages().at(-1)?.nextCursor ?? undefined);
    if (!first && cursor === undefined) return;
    setPending(true);
    try {
      const page = await fetchPage(cursor);
      if (gen !== generation) return;
      setPages((p) => (first ? [page] : [...p, page]));
      setError(undefined);
    } catch (e) {
      if (gen === generation) setError(e);
    } finally {
      if (gen === generation) setPending(false);
    }
  };
  createEffect(
    on(args, () => {
      generation++;
      ahead = undefined;
      setPages([]);
      void loadNext(true);
    }),
  );
  return {
    items: () => pages().flatMap((p) => p.items),
    hasMore: () => {
      const last = pages().at(-1);
      return last !== undefined && last.nextCursor !== null;
    },
    pending,
    error,
    loadMore: () => (pending() ? Promise.resolve() : loadNext(false)),
    prefetchMore: () => {
      const cursor = pages().at(-1)?.nextCursor;
      if (!cursor || ahead?.cursor === cursor) return;
      const promise = load(args(), cursor);
      promise.catch(() => {
        if (ahead?.promise === promise) ahead = undefined;
      });
      ahead = { cursor, promise };
    },
  };
}
