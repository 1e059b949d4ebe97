import type { Platform } from "./platform";
import { parseKeyString } from "./strokes";
import type { AnyCommand, Binding, DefaultKey, KeyboardSettings, Rank } from "./types";

const rankOrder: Record<Rank, number> = { highest: 0, high: 1, default: 2, low: 3 };

export interface BindingIndex {
  /** Bindings by their first stroke, sorted by rank (highest first, stable otherwise). */
  byFirstStroke: ReadonlyMap<string, readonly Binding[]>;
  /** Every binding of a command (swallowing ones included), in key order. */
  byCommand: ReadonlyMap<string, readonly Binding[]>;
  singleKeyShortcuts: boolean;
}

function asDefault(k: string | DefaultKey): DefaultKey {
  return typeof k === "string" ? { key: k } : k;
}

/** A command's default keys on a platform: those without a platform or with this one. */
export function defaultKeys(command: AnyCommand, platform: Platform): DefaultKey[] {
  return (command.keys ?? []).map(asDefault).filter((k) => !k.platform || k.platform === platform);
}

/** The key strings a command is bound to: the user's override, else its defaults. */
export function effectiveKeyStrings(
  command: AnyCommand,
  platform: Platform,
  overrides: KeyboardSettings["overrides"],
): string[] {
  const o = overrides[command.id];
  return Array.isArray(o) ? o : defaultKeys(command, platform).map((k) => k.key);
}

function bindingOf(
  command: AnyCommand,
  key: DefaultKey,
  extra: Partial<Binding> = {},
): Binding | undefined {
  const parsed = parseKeyString(key.key);
  if (!parsed) return undefined;
  return {
    command: command.id,
    key: key.key,
    strokes: parsed.strokes,
    long: parsed.long,
    when: key.when,
    repeat: key.repeat ?? command.repeat ?? false,
    rank: key.rank ?? "default",
    ...extra,
  };
}

/**
 * Builds the index from the commands' platform defaults, the user's overrides (an overridden
 * string that is among the defaults keeps that default's options) and the custom bindings.
 * A rebound native-fallback command swallows its old defaults; keys marked native are dropped.
 */
export function buildBindingIndex(
  commands: readonly AnyCommand[],
  platform: Platform,
  settings: KeyboardSettings,
  exists: (id: string) => AnyCommand | undefined = (id) => commands.find((c) => c.id === id),
): BindingIndex {
  const all: Binding[] = [];
  const nativeKeys = new Map<string, Set<string>>();
  for (const command of commands) {
    const defaults = defaultKeys(command, platform);
    nativeKeys.set(command.id, new Set(defaults.filter((k) => k.native).map((k) => k.key)));
    const override = settings.overrides[command.id];
    const chosen: DefaultKey[] = Array.isArray(override)
      ? override.map((key) => defaults.find((d) => d.key === key) ?? { key })
      : defaults;
    for (const k of chosen) {
      const b = bindingOf(command, k);
      if (b) all.push(b);
    }
    if (command.nativeFallback && Array.isArray(override)) {
      for (const d of defaults)
        if (!override.includes(d.key)) {
          const b = bindingOf(command, d, { swallow: true, repeat: true });
          if (b) all.push(b);
        }
    }
  }
  for (const c of settings.custom) {
    const command = exists(c.command);
    if (!command) continue;
    const b = bindingOf(command, { key: c.key }, { args: c.args, custom: true });
    if (b) all.push(b);
  }
  const kept = all.filter((b) => !nativeKeys.get(b.command)?.has(b.key));
  const byFirstStroke = new Map<string, Binding[]>();
  const byCommand = new Map<string, Binding[]>();
  for (const b of kept) {
    const first = b.strokes[0];
    byFirstStroke.set(first, [...(byFirstStroke.get(first) ?? []), b]);
    byCommand.set(b.command, [...(byCommand.get(b.command) ?? []), b]);
  }
  for (const list of byFirstStroke.values())
    list.sort((a, b) => rankOrder[a.rank] - rankOrder[b.rank]);
  return { byFirstStroke, byCommand, singleKeyShortcuts: settings.singleKeyShortcuts };
}
