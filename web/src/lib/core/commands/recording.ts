import { isModifierKey, strokeCandidates, type KeyInput } from "./candidates";
import type { Platform } from "./platform";
import { isModifier } from "./strokes";

/**
 * What the shortcut recorder has taken so far. Each press adds a stroke, at most three; a bare
 * modifier (recorded on its release when no other key came with it) or any stroke of a held
 * command takes the only stroke.
 */
export interface Recording {
  strokes: string[];
  long: boolean;
  /** A modifier pressed on its own, waiting for its release. */
  lonelyModifier?: string;
}

export const emptyRecording: Recording = { strokes: [], long: false };

export const maxStrokes = 3;

export function isFull(r: Recording, held: boolean): boolean {
  if (r.strokes.length >= maxStrokes) return true;
  if (r.strokes.length >= 1 && (held || isModifier(r.strokes[0]))) return true;
  return false;
}

export function recordKeyDown(
  r: Recording,
  e: KeyInput,
  platform: Platform,
  held: boolean,
): Recording {
  const [stroke] = strokeCandidates(e, platform);
  if (isModifierKey(e.key)) return stroke ? { ...r, lonelyModifier: stroke } : r;
  if (!stroke || isFull(r, held)) return { ...r, lonelyModifier: undefined };
  const strokes = [...r.strokes, stroke];
  return { strokes, long: strokes.length === 1 ? r.long : false, lonelyModifier: undefined };
}

export function recordKeyUp(
  r: Recording,
  e: KeyInput,
  platform: Platform,
  held: boolean,
): Recording {
  if (!isModifierKey(e.key) || !r.lonelyModifier) return r;
  const [stroke] = strokeCandidates(e, platform);
  if (stroke !== r.lonelyModifier) return { ...r, lonelyModifier: undefined };
  // A bare modifier is a whole shortcut: it only stands as the first stroke.
  if (r.strokes.length > 0 || isFull(r, held)) return { ...r, lonelyModifier: undefined };
  return { strokes: [stroke], long: false };
}

/** Whether "Normal press" / "Long press" can switch: one stroke and a command that is not held. */
export function canChooseLong(r: Recording, held: boolean): boolean {
  return r.strokes.length === 1 && !held && !isModifier(r.strokes[0]);
}

export function recordedKey(r: Recording): string | undefined {
  if (!r.strokes.length) return undefined;
  return r.long && r.strokes.length === 1 ? `long:${r.strokes[0]}` : r.strokes.join(" ");
}
