/**
 * Key strings. A binding is one to three strokes separated by single spaces, or "long:" and a
 * single stroke for a long press. A stroke is zero or more modifiers and a key joined with "+",
 * the modifiers always in the order mod, ctrl, meta, alt, shift. A string is valid only when it
 * is already in this normal form.
 */
export const modifierOrder = ["mod", "ctrl", "meta", "alt", "shift"] as const;
export type Modifier = (typeof modifierOrder)[number];

const arrows = ["arrowleft", "arrowright", "arrowup", "arrowdown"];
const functionKeys = Array.from({ length: 12 }, (_, i) => `f${i + 1}`);
export const namedKeys: ReadonlySet<string> = new Set([
  ...arrows,
  "enter",
  "escape",
  "backspace",
  "delete",
  "space",
  "tab",
  "home",
  "end",
  "pageup",
  "pagedown",
  ...functionKeys,
]);

export interface Stroke {
  modifiers: Modifier[];
  key: string;
}

export interface KeyString {
  strokes: string[];
  long: boolean;
}

export function isModifier(name: string): name is Modifier {
  return (modifierOrder as readonly string[]).includes(name);
}

/** A single printable character that may stand as a key: lower-case letters, digits, punctuation. */
export function isCharacterKey(key: string): boolean {
  if (key.length !== 1) return false;
  const c = key.charCodeAt(0);
  return c > 0x20 && c < 0x7f && !(key >= "A" && key <= "Z");
}

export function isFunctionKey(key: string): boolean {
  return /^f([1-9]|1[0-2])$/.test(key);
}

export function isArrowKey(key: string): boolean {
  return arrows.includes(key);
}

/** Splits a stroke into its parts; no check of order or validity beyond the shape. */
export function splitStroke(text: string): Stroke | undefined {
  if (text === "") return undefined;
  let key: string;
  let rest: string;
  if (text.endsWith("+")) {
    // The key is "+" itself: "+", "mod++".
    key = "+";
    rest = text.slice(0, -1);
    if (rest !== "") {
      if (!rest.endsWith("+")) return undefined;
      rest = rest.slice(0, -1);
    }
  } else {
    const at = text.lastIndexOf("+");
    key = text.slice(at + 1);
    rest = at < 0 ? "" : text.slice(0, at);
  }
  const names = rest === "" ? [] : rest.split("+");
  if (!names.every(isModifier)) return undefined;
  return { modifiers: names as Modifier[], key };
}

/** Writes a stroke in normal form: modifiers deduplicated and ordered, then the key. */
export function formatStroke(stroke: Stroke): string {
  const mods = modifierOrder.filter((m) => stroke.modifiers.includes(m));
  return [...mods, stroke.key].join("+");
}

function isValidKey(stroke: Stroke): boolean {
  if (isModifier(stroke.key)) return stroke.modifiers.length === 0;
  return namedKeys.has(stroke.key) || isCharacterKey(stroke.key);
}

/** The stroke's parts when the text is a valid stroke in normal form. */
export function parseStroke(text: string): Stroke | undefined {
  const s = splitStroke(text);
  if (!s || !isValidKey(s)) return undefined;
  return formatStroke(s) === text ? s : undefined;
}

export function isValidStroke(text: string): boolean {
  return parseStroke(text) !== undefined;
}

/** Brings a stroke typed loosely ("Shift+Mod+K") into normal form, or undefined. */
export function normaliseStroke(text: string): string | undefined {
  const s = splitStroke(text.trim().toLowerCase());
  if (!s) return undefined;
  const key = s.key === " " ? "space" : s.key;
  const out = { modifiers: s.modifiers, key };
  if (!isValidKey(out)) return undefined;
  if (new Set(s.modifiers).size !== s.modifiers.length) return undefined;
  return formatStroke(out);
}

/** Parses a whole key string; undefined unless every stroke is valid and in normal form. */
export function parseKeyString(text: string): KeyString | undefined {
  if (text.startsWith("long:")) {
    const stroke = text.slice(5);
    return isValidStroke(stroke) && !stroke.includes(" ")
      ? { strokes: [stroke], long: true }
      : undefined;
  }
  const strokes = text.split(" ");
  if (strokes.length < 1 || strokes.length > 3) return undefined;
  return strokes.every(isValidStroke) ? { strokes, long: false } : undefined;
}

export function formatKeyString(k: KeyString): string {
  return k.long ? `long:${k.strokes[0]}` : k.strokes.join(" ");
}

/** Whether a stroke has no modifier other than Shift. */
export function isPlainStroke(stroke: Stroke): boolean {
  return stroke.modifiers.every((m) => m === "shift");
}
