/**
 * The registry of every local-storage key the client writes, and the one wrapper through which
 * all reads and writes go. Account-scoped keys hold one account's data and are wiped when
 * another account signs in or the user signs out; device keys survive.
 */
export type KeyClass = "account" | "device";

const accountKeys = new Set([
  "quorvantis:chat-drafts",
  "notes-layout",
  "notes-open-tabs",
  "notes-recent",
  "notes-recent-searches",
  "quorvantis:timer",
  "quorvantis:timer-alarm",
  "calendar:hidden",
  "quorvantis:return-to",
  "projects:collapsed-columns",
  "quorvantis:diagrams:views",
]);
const accountPrefixes = [
  "quorvantis:fitness:run:",
  "quorvantis:notes:unsaved:",
  "quorvantis:diagrams:unsaved:",
];
const deviceKeys = new Set([
  "theme",
  "chats:panel-width",
  "chats:panel-hidden",
  "chats:details-width",
  "chats:details-hidden",
  "chats:details-tab",
  "notes-right-pane",
  "notes-right-pane-width",
  "quorvantis:account",
]);

export const storageKeys = {
  theme: "theme",
  account: "quorvantis:account",
  returnTo: "quorvantis:return-to",
} as const;

/** The class of a key, or undefined for a key the registry does not know. */
export function keyClass(key: string): KeyClass | undefined {
  if (accountKeys.has(key) || accountPrefixes.some((p) => key.startsWith(p))) return "account";
  if (deviceKeys.has(key)) return "device";
  return undefined;
}

let accountDataRead = false;
let signedOut = false;

function store(): Storage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

/** Reads a key; any failure counts as "no value". */
export function readKey(key: string): string | null {
  try {
    const value = store()?.getItem(key) ?? null;
    if (value !== null && keyClass(key) === "account") accountDataRead = true;
    return value;
  } catch {
    return null;
  }
}

/** Writes a key; after sign-out, writes of account-scoped keys are dropped. */
export function writeKey(key: string, value: string): void {
  if (signedOut && keyClass(key) === "account") return;
  try {
    store()?.setItem(key, value);
  } catch {
    /* storage full or unavailable: keep working without it */
  }
}

/** Writes a key and says whether the device kept it (false: storage full or unavailable). */
export function tryWriteKey(key: string, value: string): boolean {
  if (signedOut && keyClass(key) === "account") return false;
  try {
    const s = store();
    if (!s) return false;
    s.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeKey(key: string): void {
  try {
    store()?.removeItem(key);
  } catch {
    /* ignored */
  }
}

/** Removes every account-scoped key; device keys stay. */
export function removeAccountKeys(): number {
  const s = store();
  if (!s) return 0;
  let removed = 0;
  try {
    const keys: string[] = [];
    for (let i = 0; i < s.length; i++) {
      const k = s.key(i);
      if (k !== null && keyClass(k) === "account") keys.push(k);
    }
    for (const k of keys) {
      s.removeItem(k);
      removed++;
    }
  } catch {
    /* ignored */
  }
  return removed;
}

/** Whether this page has read account data that was present in local storage. */
export function hasReadAccountData(): boolean {
  return accountDataRead;
}

/** From now on, writes of account-scoped keys are dropped for the rest of the page. */
export function markStorageSignedOut(): void {
  signedOut = true;
}

/** Reads a JSON-encoded persisted setting, falling back to the default when absent or unreadable. */
export function readJson<T>(key: string, fallback: T): T {
  const raw = readKey(key);
  if (raw === null) return fallback;
  try {
    return JSON.parse(raw) as T;
  } catch {
    return fallback;
  }
}

export function writeJson(key: string, value: unknown): void {
  writeKey(key, JSON.stringify(value));
}

/** Test hook: forget the page-level flags. */
export function resetStorageStateForTests(): void {
  accountDataRead = false;
  signedOut = false;
}
