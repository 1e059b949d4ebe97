/**
 * The command registry, bindings and dispatcher: the public face for the rest of the client.
 *
 * An area adds its commands in one module of its own, loaded with the area's pages:
 *
 *   registerCommands([{ id: "notes.new", title: "New note", category: "Notes", scope: "notes",
 *     keys: ["alt+n", "mod+; n"], run: (ctx: NotesContext) => ctx.newNote() }]);
 *
 * and makes them answer while its page is shown (`useCommandModule("notes", () => ctx)`) or
 * while focus is inside an element (`ref={useCommandRegion("files.list", () => ctx)}`).
 * Keys, overrides and custom bindings need nothing more: the layout keeps the index current.
 */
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
