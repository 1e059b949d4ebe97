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
import { currentKeyboardSettings } from "../../lib/core/commands/keyboard";
import { SingleKeyNotice, strokesText } from "./SingleKeyNotice";
import { keysByUse } from "./singleKeys";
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

/** A command's keys: those that work, then those that wait for single-key shortcuts. */
export function KeysInUse(props: { command: AnyCommand; keys: readonly string[]; on: boolean }) {
  const split = () => keysByUse(props.keys, props.on);
  return (
    <span class="shortcut-keys-in-use">
      <Show when={split().working.length > 0}>
        <kbd class="shortcut">{keysText(props.command, split().working)}</kbd>
      </Show>
      <For each={split().off}>
        {(k) => (
          <span class="shortcut-off">
            <kbd class="shortcut">{strokesText(k)}</kbd> off
          </span>
        )}
      </For>
    </span>
  );
}

const singleKeysOn = () => currentKeyboardSettings().singleKeyShortcuts;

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
        <SingleKeyNotice on={singleKeysOn()} id="shortcuts-help-single-key" />
        <For each={groups()}>
          {(g) => (
            <section aria-label={g.category}>
              <h3>{g.category}</h3>
              <ul class="shortcut-list">
                <For each={g.commands}>
                  {(c) => (
                    <li>
                      <span>{c.command.title}</span>
                      <KeysInUse command={c.command} keys={c.keys} on={singleKeysOn()} />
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
