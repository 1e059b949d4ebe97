import { Show } from "solid-js";
import { appNotice } from "../lib/core/shell/notice";

/** The one persistent notice at the top centre, used by the update flows. */
export function AppNoticeRegion() {
  return (
    <section class="app-notice-region" aria-label="App updates">
      <Show when={appNotice()}>
        {(n) => (
          <div class="app-notice" role="status">
            <span>{n().text}</span>
            <button type="button" class="button primary small" onClick={() => void n().action()}>
              {n().actionLabel}
            </button>
          </div>
        )}
      </Show>
    </section>
  );
}
