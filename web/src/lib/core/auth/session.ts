import { redirect } from "@solidjs/router";
import { ApiRequestError } from "../api/errors";
import { forgetSessionToken, keepSessionToken } from "../api/token";
import { isDesktop } from "../runtime";
import { query, revalidate } from "../cache";
import { iamApi, type Account } from "./account";
import { accountSwitchCheck, markSignedOut, restoredForOtherAccount } from "./accountSwitch";
import { clearLeaving, leavePage, reloadPage } from "./leavePage";
import { safeLocalPath, signInPath } from "./safeLocalPath";
import { peekDesktopReturnTo, takeReturnTo } from "./returnTo";

/** Reads the signed-in account and applies the account-switch check (which may reload). */
async function readSignedIn(): Promise<Account | null> {
  const account = await iamApi.me();
  const signedIn = account && typeof account === "object" && "id" in account ? account : null;
  if (accountSwitchCheck(signedIn?.id ?? null) === "reload") await reloadPage();
  return signedIn;
}

/**
 * The address being navigated to. The router changes the address bar only after a navigation's
 * loads finish, so the layout's preload tells the guard where the user was going.
 */
let wantedAddress: string | undefined;

export function setGuardTarget(address: string): void {
  wantedAddress = address;
}

function currentAddress(): string {
  return wantedAddress ?? location.pathname + location.search;
}

/** The signed-in account; without one the navigation ends at the sign-in page. */
export const authGuard = query(async (): Promise<Account> => {
  const account = await readSignedIn();
  if (!account) throw redirect(signInPath(currentAddress()));
  return account;
}, "auth:guard");

/** For /login: a signed-in user goes to "/". */
export const authGuest = query(async (): Promise<null> => {
  const account = await readSignedIn();
  if (account) throw redirect("/");
  return null;
}, "auth:guest");

export const onboardingState = query(() => iamApi.onboarding(), "onboarding:state");

export function refreshAuth(): Promise<void> {
  return revalidate(["auth:guard", "auth:guest"]);
}

/**
 * Whether the onboarding page is part of this build. Until its route is registered, sign-in
 * never sends anyone there (they would land on "Page not found").
 */
let setupPageRegistered = false;

export function registerSetupPage(): void {
  setupPageRegistered = true;
}

/** "/setup" while onboarding is not completed; otherwise the wanted path or "/". */
export async function afterSignInPath(wanted?: string): Promise<string> {
  if (!setupPageRegistered) return wanted ?? "/";
  try {
    const state = await iamApi.onboarding({ meta: { silent: true } });
    if (state && typeof state === "object" && state.completed === false) return "/setup";
  } catch {
    /* onboarding unknown: go where the user wanted */
  }
  return wanted ?? "/";
}

/** Verifies an e-mailed link and answers where to go. */
export async function verifySignIn(token: string, confirm: boolean): Promise<string> {
  const answer = await iamApi.verify({
    body: confirm ? { token, confirm: true } : { token },
    meta: { silent: true },
  });
  const desktopReturn = peekDesktopReturnTo();
  // The return-to belongs to this sign-in: take it before the account-switch check, which
  // wipes the account-scoped keys when another account signs in on this device.
  const taken = takeReturnTo();
  const check = accountSwitchCheck(answer.account?.id ?? null);
  const welcome = answer.welcomePath ? safeLocalPath(answer.welcomePath, "") : "";
  const destination = desktopReturn ?? (welcome || (await afterSignInPath(taken)));
  if (check === "reload") return leavePage(destination, true);
  await refreshAuth();
  return destination;
}

/** The desktop hand-off: exchange the host's payload for a token and continue. */
export async function completeDesktopSignIn(payload: unknown): Promise<never> {
  const answer = await iamApi.desktopToken({
    body: payload as { code: string; codeVerifier: string; deviceName: string },
    meta: { silent: true },
  });
  await keepSessionToken(answer.token);
  // Taken before the account-switch check, which may wipe account-scoped keys. Leaving is a
  // full page load, so it also serves as the reload the check may ask for.
  const taken = takeReturnTo();
  const account = await iamApi.me();
  accountSwitchCheck(account && typeof account === "object" && "id" in account ? account.id : null);
  return leavePage(await afterSignInPath(taken), true);
}

/** Sign-out: the service first (an already ended session is fine), then everything local. */
export async function signOut(): Promise<never> {
  try {
    await iamApi.signOut({ meta: { silent: true } });
  } catch (error) {
    if (!(error instanceof ApiRequestError && error.code === "unauthorized")) throw error;
  }
  if (isDesktop) await forgetSessionToken();
  markSignedOut();
  return leavePage("/login");
}

/** Reloads a page restored from the back-forward cache when another account signed in since. */
export function registerBackForwardCheck(): void {
  window.addEventListener("pageshow", (event) => {
    if (!event.persisted) return;
    clearLeaving();
    if (restoredForOtherAccount()) void reloadPage();
  });
}
