import { builtInScopes } from "./scopes";
import type { AnyCommand, Command, ScopeDefinition } from "./types";

/**
 * The command registry: every scope and command of the client. An area registers its commands
 * from one module of its own (`registerCommands([...])`) when that module loads; registering
 * an id again replaces the earlier command. Listeners hear about every change.
 */
export interface Registry {
  registerScope(scope: ScopeDefinition): () => void;
  registerCommands(commands: readonly Command[]): () => void;
  scope(id: string): ScopeDefinition | undefined;
  command(id: string): AnyCommand | undefined;
  /** Commands in registration order. */
  commands(): AnyCommand[];
  scopes(): ScopeDefinition[];
  subscribe(listener: () => void): () => void;
}

export function createRegistry(scopes: readonly ScopeDefinition[] = builtInScopes): Registry {
  const scopeMap = new Map<string, ScopeDefinition>(scopes.map((s) => [s.id, s]));
  const commandMap = new Map<string, AnyCommand>();
  const listeners = new Set<() => void>();
  const changed = () => listeners.forEach((l) => l());
  return {
    registerScope(scope) {
      scopeMap.set(scope.id, scope);
      changed();
      return () => {
        if (scopeMap.get(scope.id) === scope) scopeMap.delete(scope.id);
        changed();
      };
    },
    registerCommands(list) {
      for (const c of list) {
        if (!scopeMap.has(c.scope))
          throw new Error(`Command ${c.id} names unknown scope ${c.scope}`);
        commandMap.set(c.id, c as AnyCommand);
      }
      changed();
      return () => {
        for (const c of list) if (commandMap.get(c.id) === c) commandMap.delete(c.id);
        changed();
      };
    },
    scope: (id) => scopeMap.get(id),
    command: (id) => commandMap.get(id),
    commands: () => [...commandMap.values()],
    scopes: () => [...scopeMap.values()],
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The scope ids a region or module instance answers for: its own and its parents' (not past a barrier). */
export function answeringScopes(registry: Pick<Registry, "scope">, scopeId: string): string[] {
  const out = [scopeId];
  let s = registry.scope(scopeId);
  if (s?.barrier) return out;
  while (s?.parent && !out.includes(s.parent)) {
    out.push(s.parent);
    s = registry.scope(s.parent);
  }
  return out;
}

/** Whether a command answers in any of the given scope ids. */
export function answersIn(command: AnyCommand, scopeIds: readonly string[]): boolean {
  return (
    scopeIds.includes(command.scope) || (command.alsoIn ?? []).some((s) => scopeIds.includes(s))
  );
}
