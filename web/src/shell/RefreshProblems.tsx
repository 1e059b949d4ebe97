import { onCleanup } from "solid-js";
import { onRefreshProblem } from "../lib/core/cache";
import { displayMessage } from "../lib/core/api/errors";
import { showToast } from "../lib/core/shell/toasts";

/**
 * One toast for failed refreshes covered by last good data; Retry runs every remembered retry
 * once and forgets them.
 */
export function RefreshProblemNotice() {
  const retries = new Map<string, () => void>();
  const off = onRefreshProblem((p) => {
    retries.set(p.identity, p.retry);
    showToast(
      {
        region: "refresh",
        text: `Could not refresh: ${displayMessage(p.error)}. Showing what was loaded before.`,
        durationMs: 10000,
        retry: () => {
          const all = [...retries.values()];
          retries.clear();
          all.forEach((r) => r());
        },
      },
      true,
    );
  });
  onCleanup(off);
  return null;
}
