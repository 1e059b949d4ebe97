import { createSignal } from "solid-js";
import { announce as speak } from "../shell/announce";
import { createScopeState, type RegionOptions, type ScopeNode } from "./activeScopes";
import { buildBindingIndex, effectiveKeyStrings, type BindingIndex } from "./bindingIndex";
import { createDispatcher, type PendingSequence } from "./dispatcher";
import { ariaKeys, shortcutText } from "./display";
import { execute } from "./execute";
import { controlKeeps, focusKindOf, type FocusElement } from "./focusRules";
import { detectPlatform, type Platform } from "./platform";
import { answersIn, createRegistry } from "./registry";
import { parseKeyString } from "./strokes";
import { isHeldCommand } from "./validation";
import type {
  AnyCommand,
  Command,
  CommandSource,
  CustomBinding,
  KeyboardSettings,
  ScopeDefinition,
} from "./types";

/**
 * The page's one keyboard: the registry, the active scopes, the binding index built from the
 * account's keyboard settings, and the dispatcher listening on the window.
 */
export const platform: Platform = detectPlatform();
export const registry = createRegistry();

const [registryVersion, setRegistryVersion] = createSignal(0);
const [keyboardSettings, setKeyboardSettings] = createSignal<KeyboardSettings>({
  overrides: {},
  custom: [],
  singleKeyShortcuts: false,
});
const [pendingSequence, setPendingSequence] = createSignal<PendingSequence>();
const [statusText, setStatusText] = createSignal("");
const [helpOpen, setHelpOpen] = createSignal(false);

let index: BindingIndex = rebuild();
function rebuild(): BindingIndex {
  return buildBindingIndex(registry.commands(), platform, keyboardSettings(), registry.command);
}
registry.subscribe(() => {
  index = rebuild();
  setRegistryVersion((v) => v + 1);
});

/** Changes whenever commands or bindings change; read it to recompute lists reactively. */
export const keyboardVersion = () => (registryVersion(), keyboardSettings());
export const currentKeyboardSettings = keyboardSettings;
export const bindingIndex = () => (keyboardVersion(), index);
export { pendingSequence, statusText, helpOpen };
export const openShortcutsHelp = () => setHelpOpen(true);
export const closeShortcutsHelp = () => setHelpOpen(false);

/** Rebuilds the binding index; the application layout calls it whenever the settings change. */
export function applyKeyboardSettings(
  overrides: Record<string, string[]>,
  custom: CustomBinding[],
  singleKeyShortcuts: boolean,
): void {
  setKeyboardSettings({ overrides, custom, singleKeyShortcuts });
  index = rebuild();
}

export function registerCommands(commands: readonly Command[]): () => void {
  return registry.registerCommands(commands);
}

export function registerScope(scope: ScopeDefinition): () => void {
  return registry.registerScope(scope);
}

const isIdleFocus = (n: ScopeNode | null | undefined) => {
  if (!n || typeof document === "undefined") return !n;
  return n === document.body || (n as Element).id === "main";
};
export const scopes = createScopeState(registry, isIdleFocus);

/** Makes a module's commands answer while its page is shown; call the result when it goes. */
export function activateModule(
  scope: string,
  context?: () => unknown,
  options?: { readOnly?: boolean },
): () => void {
  const leave = scopes.activateModule(scope, context, options);
  setRegistryVersion((v) => v + 1);
  return () => {
    leave();
    setRegistryVersion((v) => v + 1);
  };
}

/** Marks an element as a region of a scope: its commands answer while focus is inside it. */
export function enterRegion(
  element: Element,
  scope: string,
  context?: () => unknown,
  options?: RegionOptions,
): () => void {
  return scopes.enterRegion(element, scope, context, options);
}

/** While a modal layer is open, only its own scopes answer. */
export function pushLayer(root: Element, scope: string, context?: () => unknown): () => void {
  return scopes.pushLayer(root, scope, context);
}

function announce(text: string): void {
  setStatusText(text);
  speak(text);
}

export const dispatcher = createDispatcher<Element | null>({
  platform,
  index: () => index,
  command: (id) => registry.command(id),
  chain: (target) => scopes.chain(target),
  focusKind: (target) => focusKindOf(target as FocusElement | null),
  announce,
  onPending: (p) => {
    setPendingSequence(p);
    if (p?.hint) setStatusText(p.continuations.map((c) => c.command.title).join(", "));
  },
});

function focused(): Element | null {
  return typeof document === "undefined" ? null : document.activeElement;
}

/** Runs a command in the scope instance active for the focused element; reports whether it ran. */
export function runCommand(
  id: string,
  args?: unknown,
  source: CommandSource = "api",
  target: Element | null = focused(),
): boolean {
  const command = registry.command(id);
  if (!command) return false;
  for (const instance of scopes.chain(target))
    if (answersIn(command, instance.answers)) return execute(command, instance, source, args);
  return false;
}

/** Runs the first of the commands that applies, unless the focused control keeps the key. */
export function runFromMenu(ids: readonly string[], key?: string): boolean {
  const target = focused();
  if (key && controlKeeps(focusKindOf(target as FocusElement | null), key, platform)) return false;
  return ids.some((id) => runCommand(id, undefined, "menu", target));
}

/** The key strings shown for a command: the user's override or its defaults, native ones too. */
export function commandKeys(command: AnyCommand): string[] {
  keyboardVersion();
  return effectiveKeyStrings(command, platform, keyboardSettings().overrides).filter(
    (k) => parseKeyString(k) !== undefined,
  );
}

export interface PaletteCommand {
  id: string;
  title: string;
  category: string;
  icon?: string;
  keywords: string[];
  keys: string[];
  checked?: boolean;
  run: () => boolean;
}

/**
 * Every command with a run function, not kept out of the palette, whose scope is active for
 * the given element (the focus from before the palette opened) and that is enabled and visible.
 */
export function paletteCommands(target: Element | null = focused()): PaletteCommand[] {
  keyboardVersion();
  const out: PaletteCommand[] = [];
  const seen = new Set<string>();
  const chain = scopes.chain(target);
  for (const command of registry.commands()) {
    if (!command.run || command.palette === false || command.gesture || seen.has(command.id))
      continue;
    const instance = chain.find((i) => answersIn(command, i.answers));
    if (!instance) continue;
    const context = instance.context();
    if (command.visible && !command.visible(context)) continue;
    if (command.enabled && !command.enabled(context)) continue;
    if (command.args) continue;
    seen.add(command.id);
    out.push({
      id: command.id,
      title: command.title,
      category: command.category,
      icon: command.icon,
      keywords: command.keywords ?? [],
      keys: commandKeys(command),
      checked: command.checked?.(context),
      run: () => execute(command, instance, "palette"),
    });
  }
  return out;
}

const ignored = (t: Element | null) =>
  Boolean(t?.closest?.("[data-command-ignore]") || t?.closest?.(".cm-content"));

/**
 * Listens on the window: key presses (capture, so the dispatcher decides first), releases,
 * pointer presses, blur, page hide and the tab becoming hidden. Keys inside the code editor's
 * content come through its own key handler instead (`commandKeyHandler`).
 */
export function installKeyboard(win: Window = window): () => void {
  const keydown = (e: KeyboardEvent) => {
    const target = e.target instanceof Element ? e.target : focused();
    if (ignored(target)) return;
    if (dispatcher.keydown(e, target)) {
      e.preventDefault();
      e.stopPropagation();
    }
  };
  const keyup = (e: KeyboardEvent) => dispatcher.keyup(e);
  const pointerdown = (e: PointerEvent) => dispatcher.pointerdown(e);
  const cancel = () => dispatcher.cancelAll();
  const visibility = () => {
    if (win.document.visibilityState === "hidden") cancel();
  };
  win.addEventListener("keydown", keydown, true);
  win.addEventListener("keyup", keyup, true);
  win.addEventListener("pointerdown", pointerdown, true);
  win.addEventListener("blur", cancel);
  win.addEventListener("pagehide", cancel);
  win.document.addEventListener("visibilitychange", visibility);
  return () => {
    win.removeEventListener("keydown", keydown, true);
    win.removeEventListener("keyup", keyup, true);
    win.removeEventListener("pointerdown", pointerdown, true);
    win.removeEventListener("blur", cancel);
    win.removeEventListener("pagehide", cancel);
    win.document.removeEventListener("visibilitychange", visibility);
    cancel();
  };
}

/** The display text of a command's first key ("Ctrl+K"), for buttons, tooltips and menus. */
export function commandShortcutText(id: string): string | undefined {
  const command = registry.command(id);
  const first = command && commandKeys(command)[0];
  return first ? shortcutText(first, platform, isHeldCommand(command)) : undefined;
}

/** The aria-keyshortcuts value of a command's single-stroke keys. */
export function commandAriaKeys(id: string): string | undefined {
  const command = registry.command(id);
  return command ? ariaKeys(commandKeys(command), platform) : undefined;
}
