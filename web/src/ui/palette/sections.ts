import { fuzzyFilter } from "../../lib/core/fuzzy";
import type { NavEntry } from "../../lib/core/nav";
import { hitKind, knownHits } from "../../search/kinds";
import type { SearchHit } from "../../search/types";

/** What the palette lists for a command. */
export interface CommandItem {
  id: string;
  title: string;
  category: string;
  icon?: string;
  keywords: readonly string[];
  /** Its shortcut as the user reads it, when it has one. */
  shortcut?: string;
}

/** One row of the palette. */
export type PaletteRow =
  | {
      type: "app";
      key: string;
      icon: string;
      title: string;
      subtitle: string;
      label: "App";
      app: NavEntry;
    }
  | {
      type: "command";
      key: string;
      icon: string;
      title: string;
      subtitle: string;
      label: string;
      command: CommandItem;
    }
  | {
      type: "hit";
      key: string;
      icon: string;
      title: string;
      subtitle?: string;
      label: string;
      hit: SearchHit;
      badge?: "Alias" | "In text";
    };

export interface PaletteSection {
  id: "apps" | "commands" | "hits";
  title: string;
  rows: PaletteRow[];
}

/** Text that starts with ">" asks for commands; the rest is their filter. */
export function paletteMode(text: string): { commands: boolean; filter: string } {
  return text.startsWith(">")
    ? { commands: true, filter: text.slice(1).trim() }
    : { commands: false, filter: text.trim() };
}

function commandRow(c: CommandItem): PaletteRow {
  return {
    type: "command",
    key: `command:${c.id}`,
    icon: c.icon ?? "command",
    title: c.title,
    subtitle: c.category,
    label: c.shortcut ?? "Command",
    command: c,
  };
}

function hitRow(hit: SearchHit): PaletteRow {
  const kind = hitKind(hit.kind)!;
  const badge =
    hit.matchedIn === "alias" ? "Alias" : hit.matchedIn === "body" ? "In text" : undefined;
  return {
    type: "hit",
    key: `hit:${hit.kind}:${hit.id}`,
    icon: kind.icon,
    title: hit.title || "Untitled",
    subtitle: hit.subtitle,
    label: kind.label,
    hit,
    badge,
  };
}

/**
 * The palette's sections for the text as typed: apps outside command mode (all of them while
 * the text is blank), commands in command mode or once there is text, hits (known kinds only)
 * once the debounced text is not blank. Empty sections are left out.
 */
export function paletteSections(input: {
  text: string;
  apps: readonly NavEntry[];
  commands: readonly CommandItem[];
  hits: readonly SearchHit[];
  debouncedText: string;
}): PaletteSection[] {
  const mode = paletteMode(input.text);
  const out: PaletteSection[] = [];
  if (!mode.commands) {
    const apps = fuzzyFilter(input.apps, mode.filter, (a) => ({
      primary: a.label,
      extra: [a.description],
    }));
    out.push({
      id: "apps",
      title: "Apps",
      rows: apps.map((a) => ({
        type: "app",
        key: `app:${a.link}`,
        icon: a.icon,
        title: a.label,
        subtitle: a.description,
        label: "App",
        app: a,
      })),
    });
  }
  if (mode.commands || mode.filter !== "") {
    const commands = fuzzyFilter(input.commands, mode.filter, (c) => ({
      primary: c.title,
      extra: [c.category, ...c.keywords],
    }));
    out.push({ id: "commands", title: "Commands", rows: commands.map(commandRow) });
  }
  if (!mode.commands && input.debouncedText.trim() !== "") {
    out.push({ id: "hits", title: "Results", rows: knownHits(input.hits).map(hitRow) });
  }
  return out.filter((s) => s.rows.length > 0);
}

/**
 * After the rows change, the highlight stays on the row the user had moved to when it is
 * still listed; otherwise it goes back to the first row.
 */
export function keptHighlight(
  previousKey: string | undefined,
  movedByUser: boolean,
  rows: readonly PaletteRow[],
): number {
  if (!movedByUser || previousKey === undefined) return 0;
  const i = rows.findIndex((r) => r.key === previousKey);
  return i < 0 ? 0 : i;
}
