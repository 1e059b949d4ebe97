import { registerCommands } from "../lib/core/commands/keyboard";
import type { Command } from "../lib/core/commands/types";
import type { FileEntry } from "./types";

/**
 * The commands of the files list region, as plain descriptions for the keyboard registry.
 * They answer only while a row itself has focus (a control inside a row keeps its keys).
 */

export interface FilesListContext {
  /** The row that has focus, if focus is on a row. */
  focusedRow: () => FileEntry | undefined;
  selectedCount: () => number;
  open: (entry: FileEntry) => void;
  rename: (entry: FileEntry) => void;
  trashSelection: () => unknown;
  selectAll: () => void;
  selectNone: () => void;
  toggle: (entry: FileEntry) => void;
}

const onRow = (ctx: FilesListContext) => ctx.focusedRow() !== undefined;

export function filesListCommands(): Command<FilesListContext>[] {
  const base = { category: "Files", scope: "files.list", enabled: onRow } as const;
  return [
    {
      ...base,
      id: "files.open",
      title: "Open",
      keys: ["enter"],
      run: (ctx) => {
        const row = ctx.focusedRow();
        if (!row) return false;
        ctx.open(row);
      },
    },
    {
      ...base,
      id: "files.rename",
      title: "Rename",
      keys: ["f2"],
      mutates: true,
      run: (ctx) => {
        const row = ctx.focusedRow();
        if (!row) return false;
        ctx.rename(row);
      },
    },
    {
      ...base,
      id: "files.delete",
      title: "Move to trash",
      keys: ["delete", "mod+backspace"],
      mutates: true,
      exclusive: true,
      enabled: (ctx) => onRow(ctx) && ctx.selectedCount() > 0,
      run: (ctx) => ctx.trashSelection(),
    },
    {
      ...base,
      id: "files.select-all",
      title: "Select all",
      keys: ["mod+a"],
      run: (ctx) => ctx.selectAll(),
    },
    {
      ...base,
      id: "files.select-none",
      title: "Clear selection",
      keys: ["escape"],
      run: (ctx) => ctx.selectNone(),
    },
    {
      ...base,
      id: "files.select-toggle",
      title: "Select or deselect",
      keys: ["space"],
      run: (ctx) => {
        const row = ctx.focusedRow();
        if (!row) return false;
        ctx.toggle(row);
      },
    },
  ];
}

let registered = false;

/** Registers the files list commands with the keyboard registry once. */
export function registerFilesCommands(): void {
  if (registered) return;
  registered = true;
  registerCommands(filesListCommands() as Command[]);
}
