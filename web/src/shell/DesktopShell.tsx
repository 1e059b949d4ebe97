import { useNavigate } from "@solidjs/router";
import { onCleanup, onMount } from "solid-js";
import { listen } from "../lib/core/desktop";
import { log } from "../lib/core/telemetry/log";

/** The in-app address an anchor click stands for, or undefined when the click is not ours. */
export function inAppTarget(
  anchor: HTMLAnchorElement,
  event: Pick<
    MouseEvent,
    "button" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey" | "defaultPrevented"
  >,
  page: { protocol: string; host: string },
): string | undefined {
  if (event.defaultPrevented || event.button !== 0) return undefined;
  if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return undefined;
  if (!anchor.hasAttribute("href") && !anchor.hasAttribute("state")) return undefined;
  if (anchor.hasAttribute("target") || anchor.hasAttribute("download")) return undefined;
  if ((anchor.getAttribute("rel") ?? "").split(/\s+/).includes("external")) return undefined;
  let url: URL;
  try {
    url = new URL(anchor.getAttribute("href") ?? "", location.href);
  } catch {
    return undefined;
  }
  if (url.protocol !== page.protocol || url.host !== page.host) return undefined;
  return url.pathname + url.search + url.hash;
}

/**
 * Mounted only inside the desktop host: in-app navigation asked for by the host, the quit
 * teardown, and link clicks on the custom-scheme origin (which the router leaves alone).
 */
export function DesktopShell() {
  const navigate = useNavigate();
  onMount(() => {
    const stops: (() => void)[] = [];
    let gone = false;
    const keep = (p: Promise<() => void>, what: string) =>
      p.then(
        (stop) => (gone ? stop() : stops.push(stop)),
        (e) => log.warn(`Could not listen for ${what}: ${String(e)}`),
      );
    keep(
      listen("navigate", (payload) => {
        if (typeof payload === "string" && payload.startsWith("/")) navigate(payload);
      }),
      "navigation requests",
    );
    keep(
      listen("quitting", () =>
        window.dispatchEvent(new PageTransitionEvent("pagehide", { persisted: false })),
      ),
      "quitting",
    );
    const onClick = (e: MouseEvent) => {
      if (location.protocol === "http:" || location.protocol === "https:") return;
      const anchor = (e.target as Element | null)?.closest?.("a");
      if (!(anchor instanceof HTMLAnchorElement)) return;
      const to = inAppTarget(anchor, e, location);
      if (to === undefined) return;
      e.preventDefault();
      let state: unknown;
      const raw = anchor.getAttribute("state");
      if (raw) {
        try {
          state = JSON.parse(raw);
        } catch {
          state = undefined;
        }
      }
      navigate(to, {
        replace: anchor.hasAttribute("replace"),
        scroll: !anchor.hasAttribute("noscroll"),
        state,
      });
    };
    document.addEventListener("click", onClick);
    onCleanup(() => {
      gone = true;
      document.removeEventListener("click", onClick);
      stops.forEach((s) => s());
    });
  });
  return null;
}
