import { shortcutText } from "../../lib/core/commands/display";
import type { Platform } from "../../lib/core/commands/platform";
import { isPlainStroke, parseKeyString, splitStroke } from "../../lib/core/commands/strokes";
import type { AnyCommand } from "../../lib/core/commands/types";

/** A sequence that begins with a plain key, such as "g h". */
function plainSequence(key: string): string[] | undefined {
  const k = parseKeyString(key);
  if (!k || k.long || k.strokes.length < 2) return undefined;
  return isPlainStroke(splitStroke(k.strokes[0])!) ? k.strokes : undefined;
}

/**
 * The single-key switch's description, written from the bindings as they are: the dashboard's
 * go-to sequence when it has one, else the first command with a plain-key sequence.
 */
export function singleKeyDescription(
  commands: readonly AnyCommand[],
  keysOf: (c: AnyCommand) => string[],
  platform: Platform,
): string {
  const lead = "Sequences that start with a plain letter";
  const pick = (c: AnyCommand | undefined) => {
    const seq = c && keysOf(c).map(plainSequence).find(Boolean);
    return seq && c ? { c, seq } : undefined;
  };
  const found =
    pick(commands.find((c) => c.id === "app.go.dashboard")) ?? commands.map(pick).find(Boolean);
  if (!found) return `${lead}.`;
  const keys = found.seq.map((s) => shortcutText(s, platform)).join(" then ");
  const what = found.c.id.startsWith("app.go.")
    ? `to open the ${found.c.title.replace(/^Go to /, "").toLowerCase()}`
    : `for ${found.c.title}`;
  return `${lead}, such as ${keys} ${what}.`;
}
