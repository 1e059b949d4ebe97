import type { Platform } from "./platform";
import { isModifier, parseKeyString, parseStroke, splitStroke } from "./strokes";
import type { AnyCommand, ScopeDefinition } from "./types";

const browserShortcuts = new Set([
  "mod+t",
  "mod+w",
  "mod+n",
  "mod+q",
  "mod+r",
  "mod+l",
  "mod+shift+t",
  "mod+shift+n",
  "ctrl+tab",
  "alt+d",
  ...Array.from({ length: 9 }, (_, i) => `mod+${i + 1}`),
]);
const browserKeys = new Set(["f1", "f5", "f6", "f7", "f10", "f11", "f12"]);
const browserOutsideRegions = new Set(["mod+f", "f3", "mod+p", "mod+s", "mod+=", "mod+-", "mod+0"]);
const commandModifiers = ["mod", "ctrl", "meta", "alt"];

export interface ShortcutTarget {
  command: Pick<AnyCommand, "whileHeld" | "gesture">;
  scope: Pick<ScopeDefinition, "id" | "kind" | "text"> | undefined;
}

/** Whether a command is held (or a gesture): its key works while pressed down. */
export function isHeldCommand(command: Pick<AnyCommand, "whileHeld" | "gesture">): boolean {
  return Boolean(command.whileHeld || command.gesture);
}

/**
 * Why a new shortcut cannot be saved for a command, or undefined when it can. Checks run in a
 * fixed order: per stroke the browser's and the page's own keys, then the held-key rules, then
 * the rules on the first stroke that keep typing safe.
 */
export function shortcutProblem(
  key: string,
  target: ShortcutTarget,
  platform: Platform,
  options: { recording?: boolean } = {},
): string | undefined {
  const recording = options.recording ?? false;
  const held = isHeldCommand(target.command);
  const inRegion = target.scope?.kind === "region";
  const inTextRegion = inRegion && Boolean(target.scope?.text);
  const long = key.startsWith("long:");
  const strokes = (long ? key.slice(5) : key).split(" ");
  for (const stroke of strokes) {
    const s = parseStroke(stroke);
    if (!s) return "Not a valid shortcut";
    const browserKept =
      browserShortcuts.has(stroke) || (platform === "other" && stroke === "mod+tab");
    if (browserKept) return "The browser keeps this shortcut";
    if (browserKeys.has(stroke)) return "The browser keeps this key";
    if (stroke.startsWith("ctrl+alt+")) return "Screen readers use this shortcut";
    if (
      ((stroke === "tab" || stroke === "shift+tab") && (recording || !inTextRegion)) ||
      (stroke === "escape" && (recording || target.scope?.kind === "app"))
    )
      return "This key is needed to navigate the page";
    if (isModifier(s.key) && !held) return "Add a key to this modifier";
  }
  if (!parseKeyString(key) || strokes.length > 3) return "Not a valid shortcut";
  if (held) {
    if (strokes.length > 1) return "A held key can't be a sequence";
    if (splitStroke(strokes[0])!.modifiers.includes("mod")) return "Hold a key without ⌘ or Ctrl";
    return undefined;
  }
  const first = splitStroke(strokes[0])!;
  if (browserOutsideRegions.has(strokes[0]) && !inRegion)
    return "The browser uses this shortcut outside the diagram canvas and editors";
  const hasCommandModifier = first.modifiers.some((m) => commandModifiers.includes(m));
  if (!hasCommandModifier && inTextRegion) return "This key types in the editor";
  if (strokes.length === 1 && first.modifiers.length === 0 && !inRegion && strokes[0] !== "?")
    return "Hold ⌘, Ctrl or Alt so it doesn't fire while typing";
  return undefined;
}

/** One binding as conflict detection sees it. */
export interface ConflictCandidate {
  command: string;
  key: string;
  /** The scope ids the command answers in (its scope and the scopes it is also in). */
  scopes: readonly string[];
  gesture?: boolean;
  hasWhen?: boolean;
  /** The scope is a text region: equal strokes always conflict there. */
  textRegion?: boolean;
}

function isProperPrefix(a: string[], b: string[]): boolean {
  return a.length < b.length && a.every((s, i) => b[i] === s);
}

/** Whether two bindings conflict: different commands sharing a scope, one shadowing the other. */
export function conflicts(a: ConflictCandidate, b: ConflictCandidate): boolean {
  if (a.command === b.command || a.gesture || b.gesture) return false;
  if (!a.scopes.some((s) => b.scopes.includes(s))) return false;
  const ka = parseKeyString(a.key);
  const kb = parseKeyString(b.key);
  if (!ka || !kb) return false;
  if (isProperPrefix(ka.strokes, kb.strokes) || isProperPrefix(kb.strokes, ka.strokes)) return true;
  const equal =
    ka.long === kb.long &&
    ka.strokes.length === kb.strokes.length &&
    ka.strokes.every((s, i) => kb.strokes[i] === s);
  if (!equal) return false;
  return Boolean(a.textRegion || b.textRegion) || (!a.hasWhen && !b.hasWhen);
}

/** The first existing binding a new one conflicts with. */
export function findConflict(
  candidate: ConflictCandidate,
  existing: readonly ConflictCandidate[],
): ConflictCandidate | undefined {
  return existing.find((e) => conflicts(candidate, e));
}
