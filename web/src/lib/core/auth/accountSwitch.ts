import {
  hasReadAccountData,
  markStorageSignedOut,
  readKey,
  removeAccountKeys,
  storageKeys,
  writeKey,
} from "../storage";

/**
 * The check that keeps one account's local data from leaking to the next one on this device.
 * `seen` is the account this page has seen signed in: undefined at start, null after it saw no
 * session.
 */
let seen: string | null | undefined;

export function seenAccount(): string | null | undefined {
  return seen;
}

/** A stored last account that is empty or a demo id counts as signed out. */
export function isSignedOutValue(value: string | null): boolean {
  return value === "" || (value !== null && value.startsWith("demo:"));
}

export type SwitchAnswer = "continue" | "reload";

export function accountSwitchCheck(accountId: string | null): SwitchAnswer {
  if (accountId === null) {
    if (seen) return "reload";
    seen = null;
    return "continue";
  }
  if (seen === accountId) return "continue";
  const hadOther = typeof seen === "string";
  const stored = readKey(storageKeys.account);
  let removed = false;
  if (stored !== null && (isSignedOutValue(stored) || stored !== accountId)) {
    removed = removeAccountKeys() > 0;
  }
  if (stored !== accountId) writeKey(storageKeys.account, accountId);
  seen = accountId;
  if (hadOther || (removed && hasReadAccountData())) return "reload";
  return "continue";
}

/** After sign-out or deletion: no more account writes, no account keys, last account empty. */
export function markSignedOut(): void {
  markStorageSignedOut();
  removeAccountKeys();
  writeKey(storageKeys.account, "");
}

/** Whether a page restored from the back-forward cache belongs to another account now. */
export function restoredForOtherAccount(): boolean {
  if (!seen) return false;
  const stored = readKey(storageKeys.account);
  return stored !== seen;
}

export function resetSeenForTests(): void {
  seen = undefined;
}
