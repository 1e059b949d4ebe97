import { useNavigate } from "@solidjs/router";
import { createEffect, onCleanup, onMount } from "solid-js";
import { registerAppCommands, setCommandNavigator } from "../../lib/core/commands/appCommands";
import { applyKeyboardSettings, installKeyboard } from "../../lib/core/commands/keyboard";
import { keyboardSettingsOf } from "../../lib/core/commands/keyboardSettings";
import { useSettings } from "../../lib/core/prefs/preferences";
import { ChordHint } from "./ChordHint";
import { CommandStatus } from "./CommandStatus";
import { ShortcutsHelp } from "./ShortcutsHelp";

/**
 * The keyboard of the application layout: registers the app commands, keeps the binding index
 * in step with the account's keyboard settings, listens on the window while mounted, and shows
 * the chord hint, the hidden status region and the "Keyboard shortcuts" dialog.
 */
export function KeyboardShortcuts() {
  const settings = useSettings();
  const navigate = useNavigate();
  registerAppCommands();
  createEffect(() => {
    const k = keyboardSettingsOf(settings());
    applyKeyboardSettings(k.overrides, k.custom, k.singleKeyShortcuts);
  });
  onMount(() => {
    onCleanup(setCommandNavigator((path) => navigate(path)));
    onCleanup(installKeyboard(window));
  });
  return (
    <>
      <ChordHint />
      <CommandStatus />
      <ShortcutsHelp />
    </>
  );
}
