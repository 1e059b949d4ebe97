import { A, useLocation } from "@solidjs/router";
import { For, Show, createEffect, createMemo, on } from "solid-js";
import { shortcutText } from "../../lib/core/commands/display";
import {
  closeShortcutsHelp,
  commandKeys,
  helpOpen,
  keyboardVersion,
  platform,
  registry,
} from "../../lib/core/commands/keyboard";
import { isHeldCommand } from "../../lib/core/commands/validation";
import type { AnyCommand } from "../../lib/core/commands/types";
import "./shortcuts.css";

export interface CategoryGroup {
  category: string;
  commands: { command: AnyCommand; keys: string[] }[];
}

/** Commands with at least one key, grouped by category in the order categories first appear. */
export function boundCommandsByCategory(): CategoryGroup[] {
  keyboardVersion();
  const groups = new Map<string, CategoryGroup>();
  for (const command of registry.commands()) {
    const keys = commandKeys(command);
    if (!keys.length) continue;
    let g = groups.get(command.category);
    if (!g) groups.set(command.category, (g = { category: command.category, commands: [] }));
    g.commands.push({ command, keys });
  }
  return [...groups.values()];
}

/** The keys of a command as the user reads them, joined with ", ". */
export function keysText(command: AnyCommand, keys: readonly string[]): string {
  return keys.map((k) => shortcutText(k, platform, isHeldCommand(command))).join(", ");
}

/** The "Keyboard shortcuts" dialog, opened with the help command. */
export function ShortcutsHelp() {
  let dialog: HTMLDialogElement | undefined;
  let returnFocus: Element | null = null;
  const groups = createMemo(() => (helpOpen() ? boundCommandsByCategory() : []));
  const location = useLocation();
  // A go-to shortcut pressed while the dialog is open leaves the page: the dialog goes too.
  createEffect(
    on(
      () => location.pathname,
      () => closeShortcutsHelp(),
      { defer: true },
    ),
  );
  createEffect(() => {
    if (!dialog) return;
    if (helpOpen() && !dialog.open) {
      returnFocus = document.activeElement;
      dialog.showModal();
    } else if (!helpOpen() && dialog.open) {
      dialog.close();
    }
  });
  return (
    <dialog
      ref={dialog}
      class="shortcuts-help"
      aria-labelledby="shortcuts-help-title"
      onClose={() => {
        closeShortcutsHelp();
        (returnFocus as HTMLElement | null)?.focus?.();
        returnFocus = null;
      }}
      onClick={(e) => {
        if (e.target === dialog) closeShortcutsHelp();
      }}
    >
      <Show when={helpOpen()}>
        <header>
          <h2 id="shortcuts-help-title">Keyboard shortcuts</h2>
          <A href="/account/shortcuts" onClick={() => closeShortcutsHelp()}>
            Change shortcuts
          </A>
        </header>
        <For each={groups()}>
          {(g) => (
            <section aria-label={g.category}>
              <h3>{g.category}</h3>
              <ul class="shortcut-list">
                <For each={g.commands}>
                  {(c) => (
                    <li>
                      <span>{c.command.title}</span>
                      <kbd class="shortcut">{keysText(c.command, c.keys)}</kbd>
                    </li>
                  )}
                </For>
              </ul>
            </section>
          )}
        </For>
        <div class="dialog-actions">
          <button type="button" class="button" onClick={() => closeShortcutsHelp()}>
            Close
          </button>
        </div>
      </Show>
    </dialog>
  );
}
