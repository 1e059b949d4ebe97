import { isDesktop } from "../runtime";
import { invoke } from "../desktop";
import { log } from "../telemetry/log";

/**
 * The desktop session token, read once per page load from the host's credential store. On the
 * web there is no token: the session cookie travels with every request.
 */
let kept: Promise<string | null> | undefined;

export function sessionToken(): Promise<string | null> {
  if (!isDesktop) return Promise.resolve(null);
  if (!kept) {
    kept = invoke<string | null>("session_token").then(
      (t) => (typeof t === "string" && t !== "" ? t : null),
      (error) => {
        log.warn(`Could not read the session from the keychain: ${String(error)}`);
        return null;
      },
    );
  }
  return kept;
}

export async function keepSessionToken(token: string): Promise<void> {
  await invoke("keep_session_token", { token });
  kept = Promise.resolve(token);
}

export async function forgetSessionToken(): Promise<void> {
  if (!isDesktop) return;
  kept = undefined;
  await invoke("forget_session_token");
}

export async function startSignIn(): Promise<void> {
  await invoke("start_sign_in");
}
