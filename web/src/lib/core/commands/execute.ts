import { safeParse } from "valibot";
import { log } from "../telemetry/log";
import type { ScopeInstance } from "./activeScopes";
import type { AnyCommand, CommandSource } from "./types";

/** Ids of exclusive commands whose previous run is still going. */
const running = new Set<string>();

/** Whether a command may run now in an instance: visible, enabled, writable, valid arguments. */
export function canRun(
  command: AnyCommand,
  instance: ScopeInstance,
  source: CommandSource,
  args?: unknown,
): boolean {
  if (!command.run || command.gesture) return false;
  if (command.args && !safeParse(command.args, args).success) return false;
  if (command.mutates && instance.readOnly && source !== "api") return false;
  const context = instance.context();
  if (command.visible && !command.visible(context)) return false;
  if (command.enabled && !command.enabled(context)) return false;
  return true;
}

/**
 * Runs a command in an instance; reports whether it ran. A run that returns false did not run;
 * a run that returns a promise counts as run, and an exclusive command ignores calls until it
 * settles.
 */
export function execute(
  command: AnyCommand,
  instance: ScopeInstance,
  source: CommandSource,
  args?: unknown,
): boolean {
  if (!canRun(command, instance, source, args)) return false;
  if (command.exclusive && running.has(command.id)) return true;
  let result: unknown;
  try {
    result = command.run!(instance.context(), args, source);
  } catch (error) {
    log.error(`Command ${command.id} failed: ${String(error)}`);
    return true;
  }
  if (result === false) return false;
  if (result && typeof (result as Promise<unknown>).then === "function") {
    if (command.exclusive) running.add(command.id);
    (result as Promise<unknown>).then(
      () => running.delete(command.id),
      (error) => {
        running.delete(command.id);
        log.error(`Command ${command.id} failed: ${String(error)}`);
      },
    );
  }
  return true;
}
