import {
  commandKeys,
  keyboardVersion,
  platform,
  registry,
  shortcutText,
} from "../lib/core/commands";
import { isHeldCommand } from "../lib/core/commands/validation";
import type { PlaceholderSource } from "./placeholders";

/** The placeholders' source over the live registry and the user's current bindings. */
export function liveBindings(): PlaceholderSource {
  keyboardVersion();
  const texts = (id: string) => {
    const command = registry.command(id);
    if (!command) return undefined;
    return commandKeys(command).map((k) => shortcutText(k, platform, isHeldCommand(command)));
  };
  return {
    keysOf: texts,
    category(name) {
      const commands = registry.commands().filter((c) => c.category === name);
      if (!commands.length) return undefined;
      return commands.map((c) => ({ title: c.title, keys: texts(c.id) ?? [] }));
    },
  };
}
