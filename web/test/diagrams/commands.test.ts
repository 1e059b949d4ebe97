import { describe, expect, it } from "vitest";
import { diagramCommands } from "../../src/diagrams/commands";
import { builtInScopes } from "../../src/lib/core/commands/scopes";
import { shortcutProblem } from "../../src/lib/core/commands/validation";
import type { AnyCommand, DefaultKey } from "../../src/lib/core/commands/types";

describe("the diagram commands", () => {
  const commands = diagramCommands() as AnyCommand[];
  it("are unique and in known scopes", () => {
    expect(new Set(commands.map((c) => c.id)).size).toBe(commands.length);
    for (const c of commands) expect(builtInScopes.some((s) => s.id === c.scope)).toBe(true);
  });

  it.each(["other", "mac"] as const)("have default keys that may be bound (%s)", (platform) => {
    const problems: string[] = [];
    for (const command of commands) {
      for (const k of command.keys ?? []) {
        const key = typeof k === "string" ? k : (k as DefaultKey);
        if (typeof key !== "string" && key.platform && key.platform !== platform) continue;
        const text = typeof key === "string" ? key : key.key;
        const scope = builtInScopes.find((s) => s.id === command.scope);
        const problem = shortcutProblem(text, { command, scope }, platform);
        // The text box's own Escape is handled by the box as well (it types nothing).
        if (problem && !(command.id === "diagrams.text.commit" && text === "escape"))
          problems.push(`${command.id} ${text}: ${problem}`);
      }
    }
    expect(problems).toEqual([]);
  });

  it("the text box is a text region and a barrier", () => {
    const scope = builtInScopes.find((s) => s.id === "diagrams.text")!;
    expect(scope.text && scope.barrier).toBe(true);
  });
});
