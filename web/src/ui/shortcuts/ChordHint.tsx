import { For, Show } from "solid-js";
import { shortcutText } from "../../lib/core/commands/display";
import { pendingSequence, platform } from "../../lib/core/commands/keyboard";
import "./shortcuts.css";

/** Once a sequence has waited 400 ms: every command it can still lead to, and the key that continues it. */
export function ChordHint() {
  const shown = () => {
    const p = pendingSequence();
    return p?.hint && p.continuations.length ? p : undefined;
  };
  return (
    <Show when={shown()}>
      {(p) => (
        <aside class="chord-hint" aria-label="Shortcut keys that continue">
          <h2>{shortcutText(p().strokes.join(" "), platform)} …</h2>
          <ul>
            <For each={p().continuations}>
              {(c) => (
                <li>
                  <span>{c.command.title}</span>
                  <kbd class="shortcut">{shortcutText(c.rest.join(" "), platform)}</kbd>
                </li>
              )}
            </For>
          </ul>
        </aside>
      )}
    </Show>
  );
}
