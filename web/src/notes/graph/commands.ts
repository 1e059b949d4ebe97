import { registerCommands } from "../../lib/core/commands/keyboard";
import type { Command } from "../../lib/core/commands/types";

/** What the sharing commands act on while the sharing toolbar is open. */
export interface GraphShareContext {
  /** Takes the shot from the frame; false when there is no frame to take it from. */
  take(): boolean;
  /** From the shot back to the frame, from the frame to closing. */
  back(): void;
}

export function graphShareCommands(): Command<GraphShareContext>[] {
  return [
    {
      id: "graph.share.take",
      title: "Take a screenshot",
      category: "Graph",
      scope: "graph.share",
      keys: ["enter"],
      run: (ctx) => ctx.take(),
    },
    {
      id: "graph.share.back",
      title: "Forget the shot, or close",
      category: "Graph",
      scope: "graph.share",
      keys: ["escape"],
      run: (ctx) => ctx.back(),
    },
  ];
}

let registered = false;

/** Registers the sharing commands with the keyboard registry once. */
export function registerGraphCommands(): void {
  if (registered) return;
  registered = true;
  registerCommands(graphShareCommands());
}
