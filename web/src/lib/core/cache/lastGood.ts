import { isRetryable, ApiRequestError } from "../api/errors";

/** At most 300 last good values, least recently used dropped first. */
export class LastGoodStore {
  private map = new Map<string, unknown>();
  constructor(private limit = 300) {}

  get(identity: string): { value: unknown } | undefined {
    if (!this.map.has(identity)) return undefined;
    const value = this.map.get(identity);
    this.map.delete(identity);
    this.map.set(identity, value);
    return { value };
  }

  set(identity: string, value: unknown): void {
    this.map.delete(identity);
    this.map.set(identity, value);
    while (this.map.size > this.limit) this.map.delete(this.map.keys().next().value as string);
  }

  get size(): number {
    return this.map.size;
  }
}

export interface RefreshProblem {
  identity: string;
  error: ApiRequestError;
  retry: () => void;
}

/**
 * Runs a load; on failure falls back to the last good value when there is one and the failure
 * is a retryable service error, telling `onProblem`. Anything else propagates.
 */
export async function withLastGood<T>(
  store: LastGoodStore,
  identity: string,
  load: () => Promise<T>,
  onProblem: (problem: RefreshProblem) => void,
  retry: () => void,
): Promise<T> {
  try {
    const value = await load();
    store.set(identity, value);
    return value;
  } catch (error) {
    const kept = store.get(identity);
    if (kept && error instanceof ApiRequestError && isRetryable(error)) {
      onProblem({ identity, error, retry });
      return kept.value as T;
    }
    throw error;
  }
}
