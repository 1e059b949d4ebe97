import { registerCommands } from "../lib/core/commands/keyboard";
import type { Command } from "../lib/core/commands/types";

/** What the message box gives its commands. */
export interface ComposerContext {
  send: () => void;
  /** False when there is nothing to cancel, so the key does its usual work. */
  cancel: () => boolean;
}

export function composerCommands(): Command<ComposerContext>[] {
  return [
    {
      id: "chats.composer.send",
      title: "Send message",
      category: "Chats",
      scope: "chats.composer",
      keys: ["enter"],
      mutates: true,
      run: (ctx) => ctx.send(),
    },
    {
      id: "chats.composer.cancel",
      title: "Cancel",
      category: "Chats",
      scope: "chats.composer",
      keys: ["escape"],
      palette: false,
      run: (ctx) => ctx.cancel(),
    },
  ];
}

let registered = false;
export function registerComposerCommands(): void {
  if (registered) return;
  registered = true;
  registerCommands(composerCommands() as Command[]);
}
