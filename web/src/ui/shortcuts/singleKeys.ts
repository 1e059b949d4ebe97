import { isPlainStroke, parseKeyString, splitStroke } from "../../lib/core/commands/strokes";

/**
 * Whether a key string needs "Single-key shortcuts": a sequence whose first stroke is a plain
 * key (no modifier but Shift), such as "g n". Such a sequence does nothing while the switch is
 * off; one-stroke keys and sequences led by a modifier ("mod+; /") always work.
 */
export function needsSingleKeys(key: string): boolean {
  const k = parseKeyString(key);
  if (!k || k.long || k.strokes.length < 2) return false;
  const first = splitStroke(k.strokes[0]);
  return first !== undefined && isPlainStroke(first);
}

/** The keys split into those that work now and those waiting for the switch. */
export function keysByUse(
  keys: readonly string[],
  singleKeysOn: boolean,
): { working: string[]; off: string[] } {
  if (singleKeysOn) return { working: [...keys], off: [] };
  return {
    working: keys.filter((k) => !needsSingleKeys(k)),
    off: keys.filter(needsSingleKeys),
  };
}

/** Whether a key string's first stroke carries a modifier other than Shift ("mod+; /"). */
export function ledByModifier(key: string): boolean {
  const k = parseKeyString(key);
  const first = k && !k.long ? splitStroke(k.strokes[0]) : undefined;
  return first !== undefined && !isPlainStroke(first);
}
