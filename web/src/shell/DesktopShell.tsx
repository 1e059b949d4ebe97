import { useNavigate } from "@solidjs/router";
import { onCleanup, onMount } from "solid-js";
import { listen } from "../lib/core/desktop";
import { log } from "../lib/core/telemetry/log";
import { inAppTarget } from "./inAppLinks";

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
