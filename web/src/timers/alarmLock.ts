/**
 * Which tab sounds the alarm: the holder of the exclusive browser lock `quorvantis:timer-alarm`.
 * Each tab queues for it without stealing; a user's pointer press, key press or a window focus
 * steals it, so the tab the user is at sounds. Failed requests retry after 1, 2, 4 … 30 s and
 * after five failures the tab acts as owner; without lock support every tab is owner.
 */
export const alarmLockName = "quorvantis:timer-alarm";
const failuresBeforeOwning = 5;

export function lockRetryMs(failures: number): number {
  return Math.min(30000, 1000 * 2 ** Math.max(0, failures - 1));
}

type Locks = Pick<LockManager, "request">;

export type AlarmLock = {
  isOwner(): boolean;
  /** Takes the lock from whichever tab holds it. */
  claim(): void;
  stop(): void;
};

export function alarmLock(
  locks: Locks | undefined,
  onChange: (owner: boolean) => void = () => {},
  later: (f: () => void, ms: number) => unknown = (f, ms) => setTimeout(f, ms),
): AlarmLock {
  let owner = !locks;
  let failures = 0;
  let stopped = false;
  let release: (() => void) | null = null;
  let generation = 0;
  let waiting: AbortController | null = null;

  const setOwner = (v: boolean) => {
    if (owner === v) return;
    owner = v;
    onChange(v);
  };

  function request(steal: boolean): void {
    if (!locks || stopped) return;
    const mine = ++generation;
    let granted = false;
    waiting?.abort();
    waiting = steal ? null : new AbortController();
    const options: LockOptions = steal ? { steal } : { signal: waiting!.signal };
    locks
      .request(alarmLockName, options, () => {
        granted = true;
        failures = 0;
        setOwner(true);
        return new Promise<void>((resolve) => {
          release = resolve;
        });
      })
      .then(
        () => {
          if (mine === generation) setOwner(false);
        },
        () => {
          if (stopped || mine !== generation) return;
          if (granted) {
            // Stolen by another tab: queue again behind it.
            setOwner(false);
            request(false);
            return;
          }
          failures++;
          if (failures >= failuresBeforeOwning) setOwner(true);
          later(() => {
            if (mine === generation) request(false);
          }, lockRetryMs(failures));
        },
      );
  }

  request(false);
  return {
    isOwner: () => owner,
    claim() {
      if (!locks || stopped) return;
      if (owner && release) return;
      request(true);
    },
    stop() {
      stopped = true;
      generation++;
      waiting?.abort();
      release?.();
      release = null;
    },
  };
}
