/**
 * The ordered, optimistic save of the account's settings object. Each update is numbered and
 * shown at once as the pending overlay; saves reach the service one after another; an older
 * save's outcome never touches a newer pending update.
 */
export type Settings = Record<string, unknown>;

interface Overlay {
  accountId: string;
  settings: Settings;
  number: number;
  /** The stored settings the overlay was made over after its save succeeded. */
  savedOver?: Settings;
}

/** Deep equality where members whose value is undefined do not count. */
export function sameSettings(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a) && Array.isArray(b))
    return a.length === b.length && a.every((x, i) => sameSettings(x, b[i]));
  const ka = Object.keys(a).filter((k) => (a as Settings)[k] !== undefined);
  const kb = Object.keys(b).filter((k) => (b as Settings)[k] !== undefined);
  return (
    ka.length === kb.length && ka.every((k) => sameSettings((a as Settings)[k], (b as Settings)[k]))
  );
}

export function deepCopy<T>(value: T): T {
  return value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T);
}

export interface SettingsStore {
  /** The overlay's settings while it stands for this account, else the stored settings. */
  effective(accountId: string | undefined, stored: Settings | undefined): Settings;
  /** Applies a change to a copy of the effective settings and saves it after earlier saves. */
  update(accountId: string, stored: () => Settings, change: (s: Settings) => void): Promise<void>;
}

export function createSettingsStore(
  get: () => Overlay | undefined,
  set: (o: Overlay | undefined) => void,
  save: (settings: Settings) => Promise<unknown>,
): SettingsStore {
  let counter = 0;
  let queue: Promise<unknown> = Promise.resolve();

  const effective = (accountId: string | undefined, stored: Settings | undefined): Settings => {
    const o = get();
    const s = stored ?? {};
    if (o && accountId !== undefined && o.accountId === accountId) {
      if (o.savedOver === undefined || o.savedOver === stored) return o.settings;
    }
    return s;
  };

  return {
    effective,
    update(accountId, stored, change) {
      const next = deepCopy(effective(accountId, stored())) ?? {};
      change(next);
      const number = ++counter;
      set({ accountId, settings: next, number });
      const run = queue.then(async () => {
        try {
          await save(next);
        } catch (error) {
          if (get()?.number === number) set(undefined);
          throw error;
        }
        const current = get();
        if (!current || current.number !== number) return;
        const now = stored();
        if (sameSettings(now, next)) set(undefined);
        else set({ ...current, savedOver: now });
      });
      queue = run.catch(() => {});
      return run;
    },
  };
}
