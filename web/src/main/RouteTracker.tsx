import { createEffect, on } from "solid-js";
import { useCurrentMatches, useLocation } from "@solidjs/router";
import { pageViewed, recordRoute } from "../lib/core/telemetry";

/** Records the deepest matched route's pattern and sends a page view whenever it changes. */
export function RouteTracker() {
  const location = useLocation();
  const matches = useCurrentMatches();
  const pattern = () => {
    const deepest = matches().at(-1);
    return deepest?.route.pattern || "/";
  };
  createEffect(
    on(
      () => [location.pathname, pattern()] as const,
      ([, p], prev) => {
        if (prev && prev[0] === location.pathname && prev[1] === p) return;
        recordRoute(p);
        pageViewed(p);
      },
    ),
  );
  return null;
}
