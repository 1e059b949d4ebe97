/**
 * The one runtime flag: whether this page runs inside the desktop host. The host's bridge
 * defines its marker object on the window before any page script runs, so the answer is fixed
 * for the life of the page.
 */
export interface DesktopBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (message: unknown) => void): Promise<() => void>;
}

declare global {
  interface Window {
    __QUORVANTIS_HOST__?: DesktopBridge;
  }
}

export const isDesktop: boolean =
  typeof window !== "undefined" && typeof window.__QUORVANTIS_HOST__ === "object";

export const clientKind: "desktop" | "web" = isDesktop ? "desktop" : "web";

export const appVersion: string = typeof __APP_VERSION__ === "string" ? __APP_VERSION__ : "dev";
