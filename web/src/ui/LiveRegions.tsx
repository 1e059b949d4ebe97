import { liveRegions } from "../lib/core/shell/announce";

/** The polite (status) and assertive live regions that `announce` speaks through. */
export function LiveRegions() {
  return (
    <>
      <div class="sr-only" role="status" aria-live="polite" aria-atomic="true">
        {liveRegions.polite()}
      </div>
      <div class="sr-only" role="alert" aria-live="assertive" aria-atomic="true">
        {liveRegions.assertive()}
      </div>
    </>
  );
}
