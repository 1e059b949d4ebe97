/**
 * Full page loads that leave the running page. Registered teardowns run once, and from then on
 * further leave or reload requests do nothing. The promise never settles: the page is going.
 */
const teardowns = new Set<() => void>();
let leaving = false;

export function onTeardown(fn: () => void): () => void {
  teardowns.add(fn);
  return () => teardowns.delete(fn);
}

function begin(): boolean {
  if (leaving) return false;
  leaving = true;
  for (const fn of teardowns) {
    try {
      fn();
    } catch {
      /* a failing teardown must not keep the page */
    }
  }
  return true;
}

export function leavePage(url: string, replace = false): Promise<never> {
  if (begin()) {
    if (replace) location.replace(url);
    else location.assign(url);
  }
  return new Promise<never>(() => {});
}

export function reloadPage(): Promise<never> {
  if (begin()) location.reload();
  return new Promise<never>(() => {});
}

/** A page restored from the back-forward cache is no longer leaving. */
export function clearLeaving(): void {
  leaving = false;
}

export function isLeaving(): boolean {
  return leaving;
}
