import { readKey, removeKey, storageKeys, writeKey } from "../storage";
import { safeLocalPath } from "./safeLocalPath";

/** Where to continue after sign-in; only safe local paths are ever stored or used. */
export function rememberReturnTo(path: unknown): void {
  const safe = safeLocalPath(path, "");
  if (safe !== "") writeKey(storageKeys.returnTo, safe);
}

export function peekDesktopReturnTo(): string | undefined {
  const stored = safeLocalPath(readKey(storageKeys.returnTo), "");
  return stored.startsWith("/desktop/sign-in?") ? stored : undefined;
}

export function takeReturnTo(): string | undefined {
  const stored = safeLocalPath(readKey(storageKeys.returnTo), "");
  removeKey(storageKeys.returnTo);
  return stored === "" ? undefined : stored;
}
