import { createSignal } from "solid-js";
import { isDesktop } from "./runtime";

/** The install offer of the installable web app: "none", "ios" or "prompt". */
export type InstallState = "none" | "ios" | "prompt";

interface InstallPromptEvent extends Event {
  prompt(): Promise<void>;
}

const [state, setState] = createSignal<InstallState>("none");
let kept: InstallPromptEvent | undefined;

export const installState = state;

function isStandalone(): boolean {
  return (
    matchMedia("(display-mode: standalone)").matches ||
    (navigator as Navigator & { standalone?: boolean }).standalone === true
  );
}

export function isAppleMobile(): boolean {
  const ua = navigator.userAgent;
  return /iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && navigator.maxTouchPoints > 1);
}

/** An installed home-screen app on an Apple phone or tablet. */
export function isAppleHomeScreenApp(): boolean {
  return isAppleMobile() && isStandalone();
}

export function captureInstallPrompt(): void {
  if (isDesktop || isStandalone()) return;
  if (isAppleMobile()) setState("ios");
  window.addEventListener("beforeinstallprompt", (e) => {
    e.preventDefault();
    kept = e as InstallPromptEvent;
    setState("prompt");
  });
  window.addEventListener("appinstalled", () => setState("none"));
}

export function install(): void {
  setState("none");
  const e = kept;
  kept = undefined;
  void e?.prompt().catch(() => {});
}
