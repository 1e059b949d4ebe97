import { hasRunningUploads } from "../shell/leaveGuard";
import { showAppNotice } from "../shell/notice";

/** Resolves once pending note saves have settled; the notes area installs its own. */
let pendingSaves: () => Promise<void> = () => Promise.resolve();

export function setPendingSavesWaiter(wait: () => Promise<void>): void {
  pendingSaves = wait;
}

/**
 * Shows an update notice whose action first checks the uploads (while files upload, the notice
 * says so and keeps the same action), then waits for pending saves (at most 10 s) and runs.
 */
export function showUpdateNotice(
  text: string,
  actionLabel: string,
  run: () => void | Promise<void>,
): void {
  const action = async () => {
    if (hasRunningUploads()) {
      showAppNotice({
        text: `Files are still uploading. ${actionLabel} when they finish.`,
        actionLabel,
        action,
      });
      return;
    }
    await Promise.race([pendingSaves().catch(() => {}), new Promise((r) => setTimeout(r, 10000))]);
    await run();
  };
  showAppNotice({ text, actionLabel, action });
}
