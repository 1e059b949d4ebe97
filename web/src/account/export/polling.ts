/** How long to wait before the n-th reload of a pending export (n from 0). */
export function pollDelay(n: number): number {
  return Math.min(2000 * 1.5 ** n, 15000);
}

/** Reloads of a pending export before the page stops and offers "Check again". */
export const maxPolls = 90;

/**
 * Reloads while the latest export is pending: waits pollDelay(n) before the n-th reload, and
 * after maxPolls reloads stops and reports that it gave up (the page then offers "Check
 * again"). `stop` ends it at once (leaving the page, a state that is no longer pending).
 */
export function startPolling(reload: () => Promise<boolean>, onGiveUp: () => void): () => void {
  let n = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;
  const next = () => {
    if (stopped) return;
    if (n >= maxPolls) {
      onGiveUp();
      return;
    }
    timer = setTimeout(async () => {
      n++;
      const stillPending = await reload().catch(() => true);
      if (stillPending) next();
    }, pollDelay(n));
  };
  next();
  return () => {
    stopped = true;
    if (timer !== undefined) clearTimeout(timer);
  };
}
