import type { Platform } from "./platform";
import { formatStroke, type Modifier } from "./strokes";

/** The parts of a keyboard event that decide its strokes. */
export interface KeyInput {
  key: string;
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const modifierKeys: Record<string, (p: Platform) => Modifier> = {
  Shift: () => "shift",
  Alt: () => "alt",
  Control: (p) => (p === "mac" ? "ctrl" : "mod"),
  Meta: (p) => (p === "mac" ? "mod" : "meta"),
};

export function isModifierKey(key: string): boolean {
  return key in modifierKeys;
}

/** The modifiers held during an event, by the platform's rule for mod, ctrl and meta. */
export function heldModifiers(e: Omit<KeyInput, "key" | "code">, platform: Platform): Modifier[] {
  const mac = platform === "mac";
  const out: Modifier[] = [];
  if (mac ? e.metaKey : e.ctrlKey) out.push("mod");
  if (mac && e.ctrlKey) out.push("ctrl");
  if (!mac && e.metaKey) out.push("meta");
  if (e.altKey) out.push("alt");
  if (e.shiftKey) out.push("shift");
  return out;
}

const codeCharacters: Record<string, string> = {
  BracketLeft: "[",
  BracketRight: "]",
  Comma: ",",
  Period: ".",
  Slash: "/",
  Semicolon: ";",
  Quote: "'",
  Backquote: "`",
  Minus: "-",
  Equal: "=",
  Backslash: "\\",
};

/** The unshifted character of a physical key on a US layout, when it has one. */
export function physicalCharacter(code: string | undefined): string | undefined {
  if (!code) return undefined;
  let m = /^Key([A-Z])$/.exec(code);
  if (m) return m[1].toLowerCase();
  m = /^(?:Digit|Numpad)([0-9])$/.exec(code);
  if (m) return m[1];
  return codeCharacters[code];
}

function isPrintableAscii(key: string): boolean {
  if (key.length !== 1) return false;
  const c = key.charCodeAt(0);
  return c > 0x20 && c < 0x7f;
}

/**
 * The strokes a key event may stand for, best first. Shift+/ gives "?" and "shift+/"; on Apple
 * systems Alt changes the character typed, so Alt strokes use the physical key instead.
 */
export function strokeCandidates(e: KeyInput, platform: Platform): string[] {
  const own = modifierKeys[e.key];
  if (own) return [own(platform)];
  const mods = heldModifiers(e, platform);
  const stroke = (modifiers: Modifier[], key: string) => formatStroke({ modifiers, key });
  if (e.key === " " || e.key === "Spacebar") return [stroke(mods, "space")];
  if (e.key.length > 1 && e.key !== "Dead" && e.key !== "Unidentified") {
    const name = e.key === "Esc" ? "escape" : e.key.toLowerCase();
    return [stroke(mods, name)];
  }
  const physical = physicalCharacter(e.code);
  if (isPrintableAscii(e.key) && !(platform === "mac" && e.altKey)) {
    if (/^[a-z]$/i.test(e.key)) return [stroke(mods, e.key.toLowerCase())];
    const out = [
      stroke(
        mods.filter((m) => m !== "shift"),
        e.key,
      ),
    ];
    if (e.shiftKey && physical !== undefined) {
      const other = stroke(mods, physical);
      if (!out.includes(other)) out.push(other);
    }
    return out;
  }
  return physical !== undefined ? [stroke(mods, physical)] : [];
}
