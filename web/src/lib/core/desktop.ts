import type { DesktopBridge } from "./runtime";

/**
 * The host's page library, loaded on first use. Every host command and event goes through
 * these two functions; on the web they fail, and callers only reach them on desktop.
 */
let bridge: Promise<DesktopBridge> | undefined;

function loadBridge(): Promise<DesktopBridge> {
  if (!bridge) {
    bridge = new Promise((resolve, reject) => {
      const marker = typeof window !== "undefined" ? window.__QUORVANTIS_HOST__ : undefined;
      if (marker) resolve(marker);
      else reject(new Error("The desktop bridge is not available"));
    });
  }
  return bridge;
}

export async function invoke<T = unknown>(
  command: string,
  args?: Record<string, unknown>,
): Promise<T> {
  const b = await loadBridge();
  return (await b.invoke(command, args)) as T;
}

export async function listen(
  event: string,
  handler: (payload: unknown) => void,
): Promise<() => void> {
  const b = await loadBridge();
  // The bridge hands listeners { event, payload }.
  return b.listen(event, (message) =>
    handler(
      message !== null && typeof message === "object" && "payload" in message
        ? message.payload
        : message,
    ),
  );
}
