import { defaultKeys, effectiveKeyStrings } from "./bindingIndex";
import type { Platform } from "./platform";
import type { Registry } from "./registry";
import { parseKeyString } from "./strokes";
import type { AnyCommand, KeyboardSettings } from "./types";
import { findConflict, type ConflictCandidate } from "./validation";
import { withKeys } from "./keyboardSettings";

/**
 * Changes to the keyboard overrides as the shortcuts page makes them. Every function returns a
 * new overrides map; an override equal to the defaults again is removed.
 */
export interface EditContext {
  registry: Pick<Registry, "commands" | "command" | "scope">;
  platform: Platform;
  overrides: KeyboardSettings["overrides"];
}

const defaultsOf = (c: AnyCommand, p: Platform) => defaultKeys(c, p).map((k) => k.key);

export function keysOf(ctx: EditContext, command: AnyCommand): string[] {
  return effectiveKeyStrings(command, ctx.platform, ctx.overrides).filter(
    (k) => parseKeyString(k) !== undefined,
  );
}

export function isOverridden(ctx: EditContext, command: AnyCommand): boolean {
  return Array.isArray(ctx.overrides[command.id]);
}

function candidate(ctx: EditContext, command: AnyCommand, key: string): ConflictCandidate {
  const d = defaultKeys(command, ctx.platform).find((k) => k.key === key);
  return {
    command: command.id,
    key,
    scopes: [command.scope, ...(command.alsoIn ?? [])],
    gesture: command.gesture,
    hasWhen: Boolean(d?.when),
    textRegion: Boolean(ctx.registry.scope(command.scope)?.text),
  };
}

/** The command and key a new key for a command would conflict with. */
export function conflictOf(
  ctx: EditContext,
  command: AnyCommand,
  key: string,
): { command: AnyCommand; key: string } | undefined {
  const existing: ConflictCandidate[] = [];
  for (const other of ctx.registry.commands())
    if (other.id !== command.id)
      for (const k of keysOf(ctx, other)) existing.push(candidate(ctx, other, k));
  const hit = findConflict(candidate(ctx, command, key), existing);
  const other = hit && ctx.registry.command(hit.command);
  return other && hit ? { command: other, key: hit.key } : undefined;
}

/** Adds a key to a command; a conflicting key is removed from the other command. */
export function addKey(
  ctx: EditContext,
  command: AnyCommand,
  key: string,
): Record<string, string[]> {
  let next = { ...ctx.overrides };
  for (;;) {
    const hit = conflictOf({ ...ctx, overrides: next }, command, key);
    if (!hit) break;
    const theirs = keysOf({ ...ctx, overrides: next }, hit.command).filter((k) => k !== hit.key);
    next = withKeys(next, hit.command.id, theirs, defaultsOf(hit.command, ctx.platform));
  }
  const mine = keysOf({ ...ctx, overrides: next }, command);
  const list = mine.includes(key) ? mine : [...mine, key];
  return withKeys(next, command.id, list, defaultsOf(command, ctx.platform));
}

export function removeKey(
  ctx: EditContext,
  command: AnyCommand,
  key: string,
): Record<string, string[]> {
  const list = keysOf(ctx, command).filter((k) => k !== key);
  return withKeys(ctx.overrides, command.id, list, defaultsOf(command, ctx.platform));
}

export function resetCommand(ctx: EditContext, command: AnyCommand): Record<string, string[]> {
  const next = { ...ctx.overrides };
  delete next[command.id];
  return next;
}
