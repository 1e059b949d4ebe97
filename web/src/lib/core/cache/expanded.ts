import { hashArgs } from "./keys";
import type { Page } from "../records/pages";

const FRESH_MS = 120000;

export interface ExpandedListingOptions<Args extends { folderId: string | null }, T> {
  /** One page of one folder. */
  loadPage: (args: Args, cursor: string | undefined) => Promise<Page<T>>;
  /** One request: the first page of the asked folder and of the folders leading to it. */
  expand: (args: Args) => Promise<{ folderId: string | null; page: Page<T> }[]>;
  /** Whether a folder that was expanded once should be expanded again. */
  reExpand: (args: Args) => boolean;
  now?: () => number;
}

/**
 * Folder tree listings that open a deep folder with one request: the expansion's first pages
 * are cached for 120 seconds and each is used once. `clear` (called after every change of the
 * tree) also disowns expansions still in flight: an answer the service may have computed before
 * the change never fills the cache after it.
 */
export function expandedListing<Args extends { folderId: string | null }, T>(
  o: ExpandedListingOptions<Args, T>,
) {
  const now = o.now ?? Date.now;
  const cache = new Map<string, { at: number; page: Page<T> }>();
  const expanded = new Set<string>();
  let inFlight: Promise<unknown> | undefined;
  let generation = 0;
  const idOf = (args: Args, folderId: string | null = args.folderId) =>
    hashArgs([{ ...args, folderId }]);

  async function runExpand(args: Args, serving: boolean): Promise<Page<T>> {
    const p = o.expand(args);
    const started = generation;
    inFlight = p;
    try {
      const answer = await p;
      const asked = answer.find((e) => e.folderId === args.folderId);
      if (!asked) throw new Error("The expanded listing did not include the folder asked for");
      if (started !== generation) return serving ? o.loadPage(args, undefined) : asked.page;
      const at = now();
      for (const e of answer) {
        const id = idOf(args, e.folderId);
        expanded.add(id);
        if (serving && e.folderId === args.folderId) continue;
        cache.set(id, { at, page: e.page });
      }
      return asked.page;
    } finally {
      if (inFlight === p) inFlight = undefined;
    }
  }

  return {
    async read(args: Args, cursor?: string): Promise<Page<T>> {
      if (cursor !== undefined) return o.loadPage(args, cursor);
      if (inFlight) await inFlight.catch(() => {});
      const id = idOf(args);
      const hit = cache.get(id);
      if (hit) {
        cache.delete(id);
        if (now() - hit.at <= FRESH_MS) return hit.page;
      }
      if (expanded.has(id) && !o.reExpand(args)) return o.loadPage(args, undefined);
      return runExpand(args, true);
    },
    prefetch(args: Args): void {
      if (inFlight || cache.has(idOf(args))) return;
      runExpand(args, false).catch(() => {});
    },
    arrived(args: Args): boolean {
      const hit = cache.get(idOf(args));
      return hit !== undefined && now() - hit.at <= FRESH_MS;
    },
    clear(): void {
      generation++;
      cache.clear();
    },
  };
}
