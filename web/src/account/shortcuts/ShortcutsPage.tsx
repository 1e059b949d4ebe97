import { A } from "@solidjs/router";
import { For, Show, createMemo, createSignal } from "solid-js";
import { displayMessage } from "../../lib/core/api/errors";
import { shortcutText } from "../../lib/core/commands/display";
import {
  addKey,
  conflictOf,
  isOverridden,
  keysOf,
  removeKey,
  resetCommand,
  type EditContext,
} from "../../lib/core/commands/editing";
import { keyboardVersion, platform, registry } from "../../lib/core/commands/keyboard";
import {
  keyboardSettingsOf,
  writeCustom,
  writeOverrides,
  writeSingleKey,
} from "../../lib/core/commands/keyboardSettings";
import type { AnyCommand } from "../../lib/core/commands/types";
import { isHeldCommand } from "../../lib/core/commands/validation";
import { useSettings, useUpdateSettings } from "../../lib/core/prefs/preferences";
import { showUndo } from "../../lib/core/shell/toasts";
import { ToggleSwitch } from "../../ui/Switch";
import { Recorder } from "../../ui/shortcuts/Recorder";
import { SingleKeyNotice, strokesText } from "../../ui/shortcuts/SingleKeyNotice";
import { needsSingleKeys } from "../../ui/shortcuts/singleKeys";
import { singleKeyDescription } from "./singleKeyDescription";
import "../../ui/shortcuts/shortcuts.css";

const keyText = (command: AnyCommand | undefined, key: string) =>
  shortcutText(key, platform, command ? isHeldCommand(command) : false);

/** The /account/shortcuts page: every command's keys, changed and stored with the account. */
export default function ShortcutsPage() {
  const settings = useSettings();
  const update = useUpdateSettings();
  const keyboard = createMemo(() => keyboardSettingsOf(settings()));
  const ctx = (): EditContext => (
    keyboardVersion(),
    { registry, platform, overrides: keyboard().overrides }
  );
  const [query, setQuery] = createSignal("");
  const [collapsed, setCollapsed] = createSignal<ReadonlySet<string>>(new Set());
  const [recordingFor, setRecordingFor] = createSignal<string>();
  const [failure, setFailure] = createSignal<string>();
  const addButtons = new Map<string, HTMLButtonElement>();

  const save = (change: (s: Record<string, unknown>) => void) => {
    setFailure(undefined);
    return update(change).catch((error) => {
      setFailure(`Could not save: ${displayMessage(error)}`);
      throw error;
    });
  };
  const saveOverrides = (overrides: Record<string, string[]>) =>
    save((s) => writeOverrides(s, overrides)).catch(() => {});

  const matches = (c: AnyCommand) => {
    const q = query().trim().toLowerCase();
    if (!q) return true;
    const keys = keysOf(ctx(), c).map((k) => keyText(c, k));
    return [c.title, c.category, ...keys, ...(c.keywords ?? [])].some((t) =>
      t.toLowerCase().includes(q),
    );
  };

  const categories = createMemo(() => {
    keyboardVersion();
    const groups = new Map<string, AnyCommand[]>();
    for (const c of registry.commands()) {
      if (!matches(c)) continue;
      groups.set(c.category, [...(groups.get(c.category) ?? []), c]);
    }
    return [...groups.entries()].map(([category, commands]) => ({ category, commands }));
  });

  const description = () =>
    singleKeyDescription(registry.commands(), (c) => keysOf(ctx(), c), platform);

  const toggle = (category: string) =>
    setCollapsed((s) => {
      const n = new Set(s);
      if (n.has(category)) n.delete(category);
      else n.add(category);
      return n;
    });

  const finishRecording = (id: string) => {
    setRecordingFor(undefined);
    queueMicrotask(() => addButtons.get(id)?.focus());
  };

  const resetAll = () => {
    const previous = keyboard().overrides;
    saveOverrides({}).then(() =>
      showUndo("Every shortcut is back to its default.", () => void saveOverrides(previous)),
    );
  };

  const anyOverride = () => Object.keys(keyboard().overrides).length > 0;
  const sectionId = (category: string) =>
    `shortcuts-${category.toLowerCase().replace(/[^a-z0-9]+/g, "-")}`;

  return (
    <div class="page narrow">
      <A href="/account" class="back-link">
        Account
      </A>
      <h1>Keyboard shortcuts</h1>
      <p class="lead">Change what any key does. Your shortcuts follow your account.</p>
      <ToggleSwitch
        id="shortcuts-single-key"
        label="Single-key shortcuts"
        description={description()}
        checked={keyboard().singleKeyShortcuts}
        onChange={(on) => save((s) => writeSingleKey(s, on)).catch(() => {})}
      />
      <SingleKeyNotice
        on={keyboard().singleKeyShortcuts}
        id="shortcuts-page-single-key"
        withSwitch={false}
      />
      <div class="settings-tools">
        <div class="search-field">
          <label for="shortcuts-search" class="sr-only">
            Search shortcuts
          </label>
          <input
            id="shortcuts-search"
            type="search"
            placeholder="Search shortcuts"
            value={query()}
            onInput={(e) => setQuery(e.currentTarget.value)}
          />
        </div>
        <button type="button" class="button" disabled={!anyOverride()} onClick={resetAll}>
          Reset all
        </button>
      </div>
      <Show when={failure()}>
        <p class="form-error" role="alert">
          {failure()}
        </p>
      </Show>
      <For each={categories()}>
        {(g) => (
          <section class="settings-section" aria-labelledby={`${sectionId(g.category)}-h`}>
            <h2 id={`${sectionId(g.category)}-h`}>
              <button
                type="button"
                class="section-toggle"
                aria-expanded={!collapsed().has(g.category)}
                aria-controls={`${sectionId(g.category)}-body`}
                onClick={() => toggle(g.category)}
              >
                {g.category}
              </button>
            </h2>
            <div id={`${sectionId(g.category)}-body`} hidden={collapsed().has(g.category)}>
              <For each={g.commands}>
                {(c) => (
                  <div class="shortcut-command" role="group" aria-label={c.title}>
                    <div>
                      <div>{c.title}</div>
                      <div class="scope-title">{registry.scope(c.scope)?.title}</div>
                    </div>
                    <div class="shortcut-keys">
                      <For each={keysOf(ctx(), c)}>
                        {(k) => (
                          <span
                            class="shortcut-key"
                            classList={{
                              "shortcut-off": !keyboard().singleKeyShortcuts && needsSingleKeys(k),
                            }}
                          >
                            <Show
                              when={!keyboard().singleKeyShortcuts && needsSingleKeys(k)}
                              fallback={<kbd class="shortcut">{keyText(c, k)}</kbd>}
                            >
                              <kbd class="shortcut">{strokesText(k)}</kbd> off
                            </Show>
                            <button
                              type="button"
                              class="button small link"
                              aria-label={`Remove ${keyText(c, k)}`}
                              onClick={() => saveOverrides(removeKey(ctx(), c, k))}
                            >
                              Remove
                            </button>
                          </span>
                        )}
                      </For>
                      <button
                        ref={(b) => addButtons.set(c.id, b)}
                        type="button"
                        class="button small"
                        aria-label={`Add a shortcut for ${c.title}`}
                        disabled={recordingFor() === c.id}
                        onClick={() => setRecordingFor(c.id)}
                      >
                        Add
                      </button>
                      <Show when={isOverridden(ctx(), c)}>
                        <button
                          type="button"
                          class="button small"
                          onClick={() => saveOverrides(resetCommand(ctx(), c))}
                        >
                          Reset
                        </button>
                      </Show>
                    </div>
                    <Show when={recordingFor() === c.id}>
                      <Recorder
                        command={c}
                        scope={registry.scope(c.scope)}
                        usedBy={(k) => conflictOf(ctx(), c, k)?.command.title}
                        onCancel={() => finishRecording(c.id)}
                        onSave={(k) => {
                          saveOverrides(addKey(ctx(), c, k));
                          finishRecording(c.id);
                        }}
                      />
                    </Show>
                  </div>
                )}
              </For>
            </div>
          </section>
        )}
      </For>
      <Show when={keyboard().custom.length > 0}>
        <section class="settings-section" aria-labelledby="shortcuts-custom-h">
          <h2 id="shortcuts-custom-h">Custom</h2>
          <For each={keyboard().custom}>
            {(b, i) => {
              const command = () => (keyboardVersion(), registry.command(b.command));
              const title = () => command()?.title ?? "Missing";
              return (
                <div class="shortcut-command" role="group" aria-label={title()}>
                  <div>{title()}</div>
                  <div class="shortcut-keys">
                    <span class="shortcut-key">
                      <kbd class="shortcut">{keyText(command(), b.key)}</kbd>
                      <button
                        type="button"
                        class="button small link"
                        aria-label={`Remove ${keyText(command(), b.key)}`}
                        onClick={() =>
                          save((s) =>
                            writeCustom(
                              s,
                              keyboard().custom.filter((_, j) => j !== i()),
                            ),
                          ).catch(() => {})
                        }
                      >
                        Remove
                      </button>
                    </span>
                  </div>
                </div>
              );
            }}
          </For>
        </section>
      </Show>
    </div>
  );
}
