/** The command registry, bindings and dispatcher: the public face for the rest of the client. */
export type * from "./types";
export type { Platform } from "./platform";
export type { PendingSequence, Continuation } from "./dispatcher";
export { shortcutText, ariaKeys, strokeText } from "./display";
export { parseKeyString, normaliseStroke, isValidStroke } from "./strokes";
export { keyboardSettingsOf } from "./keyboardSettings";
export {
  platform,
  registry,
  registerCommands,
  registerScope,
  activateModule,
  enterRegion,
  pushLayer,
  runCommand,
  runFromMenu,
  paletteCommands,
  commandKeys,
  commandShortcutText,
  commandAriaKeys,
  keyboardVersion,
  bindingIndex,
  scopes,
  applyKeyboardSettings,
  installKeyboard,
  dispatcher,
  openShortcutsHelp,
  closeShortcutsHelp,
  type PaletteCommand,
} from "./keyboard";
export { registerAppCommands, setCommandNavigator, openSearchEvent } from "./appCommands";
export { commandKeyHandler, type AnyKeyBinding } from "./codemirror";
export { useCommandModule, useCommandRegion } from "./solid";
