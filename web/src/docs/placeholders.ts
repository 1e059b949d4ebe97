/** What the placeholders read: a command's bindings as display texts, and a category's commands. */
export interface PlaceholderSource {
  /** The display texts of a command's current bindings; undefined when no such command. */
  keysOf(commandId: string): string[] | undefined;
  /** The commands of a category in registry order; undefined when no such category. */
  category(name: string): { title: string; keys: string[] }[] | undefined;
}

/** Inline code that holds any text: fenced by more backquotes than its longest run, padded. */
export function inlineCode(text: string): string {
  const longest = Math.max(0, ...(text.match(/`+/g) ?? []).map((r) => r.length));
  const fence = "`".repeat(longest + 1);
  const pad = longest > 0 || text.startsWith(" ") || text.endsWith(" ") ? " " : "";
  return `${fence}${pad}${text}${pad}${fence}`;
}

function keysMarkdown(keys: readonly string[]): string {
  return keys.length ? keys.map(inlineCode).join(" or ") : "unbound";
}

// GFM reads "\|" as a pipe even inside code spans, so a cell escapes only its pipes.
const cell = (text: string) => text.replace(/\|/g, "\\|");

/**
 * Fills "{{key:<command id>}}" with the command's bindings in inline code joined with " or "
 * ("unbound" without any), and "{{shortcuts:<category>}}" with a table of that category's
 * commands. Unknown names are left as written.
 */
export function fillPlaceholders(markdown: string, source: PlaceholderSource): string {
  return markdown.replace(/\{\{(key|shortcuts):([^}\n]+)\}\}/g, (whole, type, name) => {
    const id = String(name).trim();
    if (type === "key") {
      const keys = source.keysOf(id);
      return keys ? keysMarkdown(keys) : whole;
    }
    const commands = source.category(id);
    if (!commands) return whole;
    const rows = commands.map((c) => `| ${cell(keysMarkdown(c.keys))} | ${cell(c.title)} |`);
    return ["| Keys | What it does |", "| --- | --- |", ...rows].join("\n");
  });
}

/** Every placeholder of a page, for checking that each names something registered. */
export function placeholdersOf(markdown: string): { type: "key" | "shortcuts"; name: string }[] {
  return [...markdown.matchAll(/\{\{(key|shortcuts):([^}\n]+)\}\}/g)].map((m) => ({
    type: m[1] as "key" | "shortcuts",
    name: m[2].trim(),
  }));
}
