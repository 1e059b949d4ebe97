import type { Platform } from "./platform";
import { isModifier, parseKeyString, splitStroke, type Modifier } from "./strokes";

const macModifiers: [Modifier, string][] = [
  ["ctrl", "⌃"],
  ["alt", "⌥"],
  ["shift", "⇧"],
  ["mod", "⌘"],
];
const otherModifiers: [Modifier, string][] = [
  ["mod", "Ctrl"],
  ["meta", "Win"],
  ["alt", "Alt"],
  ["shift", "Shift"],
];

const sharedKeys: Record<string, string> = {
  arrowleft: "←",
  arrowright: "→",
  arrowup: "↑",
  arrowdown: "↓",
  escape: "Esc",
  space: "Space",
  tab: "Tab",
  home: "Home",
  end: "End",
  pageup: "Page Up",
  pagedown: "Page Down",
};
const macKeys: Record<string, string> = { enter: "↵", backspace: "⌫", delete: "⌦" };
const otherKeys: Record<string, string> = {
  enter: "Enter",
  backspace: "Backspace",
  delete: "Delete",
};

function keyText(key: string, platform: Platform): string {
  const bare = (platform === "mac" ? macModifiers : otherModifiers).find(([m]) => m === key);
  if (bare) return bare[1];
  return sharedKeys[key] ?? (platform === "mac" ? macKeys : otherKeys)[key] ?? key.toUpperCase();
}

/** One stroke as the user reads it: "⌘K" on Apple systems, "Ctrl+K" elsewhere. */
export function strokeText(stroke: string, platform: Platform): string {
  const s = splitStroke(stroke);
  if (!s) return stroke;
  const key = keyText(s.key, platform);
  if (platform === "mac") {
    const mods = macModifiers.filter(([m]) => s.modifiers.includes(m)).map(([, t]) => t);
    return mods.join("") + key;
  }
  const mods = otherModifiers.filter(([m]) => s.modifiers.includes(m)).map(([, t]) => t);
  return [...mods, key].join("+");
}

/** The display text of a binding; long presses and held commands read "Hold …". */
export function shortcutText(binding: string, platform: Platform, held = false): string {
  const k = parseKeyString(binding);
  const strokes = k?.strokes ?? binding.replace(/^long:/, "").split(" ");
  const text = strokes.map((s) => strokeText(s, platform)).join(" ");
  return k?.long || binding.startsWith("long:") || held ? `Hold ${text}` : text;
}

const ariaNames: Record<string, string> = {
  arrowleft: "ArrowLeft",
  arrowright: "ArrowRight",
  arrowup: "ArrowUp",
  arrowdown: "ArrowDown",
  enter: "Enter",
  escape: "Escape",
  backspace: "Backspace",
  delete: "Delete",
  space: "Space",
  tab: "Tab",
};

/**
 * The form for aria-keyshortcuts ("Control+K"): single-stroke, non-long bindings only, several
 * separated by spaces; undefined when none qualifies.
 */
export function ariaKeys(
  bindings: string | readonly string[],
  platform: Platform,
): string | undefined {
  const list = typeof bindings === "string" ? [bindings] : bindings;
  const out: string[] = [];
  for (const b of list) {
    const k = parseKeyString(b);
    if (!k || k.long || k.strokes.length !== 1) continue;
    const s = splitStroke(k.strokes[0])!;
    const name = (m: string) =>
      m === "mod"
        ? platform === "mac"
          ? "Meta"
          : "Control"
        : m === "ctrl"
          ? "Control"
          : m === "meta"
            ? "Meta"
            : m === "alt"
              ? "Alt"
              : "Shift";
    const key = isModifier(s.key) ? name(s.key) : (ariaNames[s.key] ?? s.key.toUpperCase());
    out.push([...s.modifiers.map(name), key].join("+"));
  }
  return out.length ? out.join(" ") : undefined;
}
