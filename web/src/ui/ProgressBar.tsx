import { createEffect, on } from "solid-js";
import { useLocation } from "@solidjs/router";

/** A one-pixel bar along the top edge that plays on every change of the path but the first. */
export function ProgressBar() {
  const location = useLocation();
  let bar: HTMLDivElement | undefined;
  let running: Animation | undefined;
  createEffect(
    on(
      () => location.pathname,
      () => {
        if (!bar || typeof bar.animate !== "function") return;
        running?.cancel();
        const reduced = matchMedia("(prefers-reduced-motion: reduce)").matches;
        running = reduced
          ? bar.animate(
              [
                { opacity: 0, transform: "scaleX(1)" },
                { opacity: 0.8, transform: "scaleX(1)", offset: 0.3 },
                { opacity: 0, transform: "scaleX(1)" },
              ],
              { duration: 500 },
            )
          : bar.animate(
              [
                { transform: "scaleX(0)", opacity: 1 },
                { transform: "scaleX(0.7)", opacity: 1, offset: 0.5 },
                { transform: "scaleX(1)", opacity: 1, offset: 0.8 },
                { transform: "scaleX(1)", opacity: 0 },
              ],
              { duration: 500, easing: "ease-out" },
            );
      },
      { defer: true },
    ),
  );
  return <div ref={bar} class="progress-bar" aria-hidden="true" />;
}
