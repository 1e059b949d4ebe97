import type { CustomBinding, KeyboardSettings } from "./types";

/** Reads the account's `keyboard` settings member, ignoring anything malformed. */
export function keyboardSettingsOf(
  settings: Record<string, unknown> | undefined,
): KeyboardSettings {
  const k = settings?.keyboard;
  const kb = k && typeof k === "object" && !Array.isArray(k) ? (k as Record<string, unknown>) : {};
  const overrides: Record<string, string[]> = {};
  if (kb.overrides && typeof kb.overrides === "object" && !Array.isArray(kb.overrides)) {
    for (const [id, list] of Object.entries(kb.overrides as Record<string, unknown>))
      if (Array.isArray(list))
        overrides[id] = list.filter((x): x is string => typeof x === "string");
  }
  const custom: CustomBinding[] = Array.isArray(kb.custom)
    ? kb.custom.flatMap((c): CustomBinding[] => {
        if (!c || typeof c !== "object") return [];
        const { key, command, args } = c as Record<string, unknown>;
        if (typeof key !== "string" || typeof command !== "string") return [];
        return [args === undefined ? { key, command } : { key, command, args }];
      })
    : [];
  return { overrides, custom, singleKeyShortcuts: kb.singleKeyShortcuts === true };
}

function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((x, i) => b[i] === x);
}

/**
 * The overrides after giving a command a new key list: the override is removed when the list
 * equals the defaults again.
 */
export function withKeys(
  overrides: Readonly<Record<string, string[]>>,
  commandId: string,
  keys: readonly string[],
  defaults: readonly string[],
): Record<string, string[]> {
  const next = { ...overrides };
  if (sameList(keys, defaults)) delete next[commandId];
  else next[commandId] = [...keys];
  return next;
}

/** Writes the keyboard overrides into a settings object being changed (`updateSettings`). */
export function writeOverrides(
  settings: Record<string, unknown>,
  overrides: Record<string, string[]>,
): void {
  const k = settings.keyboard;
  const kb = k && typeof k === "object" && !Array.isArray(k) ? (k as Record<string, unknown>) : {};
  settings.keyboard = { ...kb, overrides };
}

export function writeSingleKey(settings: Record<string, unknown>, on: boolean): void {
  const k = settings.keyboard;
  const kb = k && typeof k === "object" && !Array.isArray(k) ? (k as Record<string, unknown>) : {};
  settings.keyboard = { ...kb, singleKeyShortcuts: on };
}

export function writeCustom(settings: Record<string, unknown>, custom: CustomBinding[]): void {
  const k = settings.keyboard;
  const kb = k && typeof k === "object" && !Array.isArray(k) ? (k as Record<string, unknown>) : {};
  settings.keyboard = { ...kb, custom };
}
