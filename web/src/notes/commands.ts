import { noteEditorCommands } from "../editor";
import { registerCommands } from "../lib/core/commands/keyboard";
import type { Command } from "../lib/core/commands/types";
import { openNoteSearch, openSwitcher } from "./dialogs/dialogState";
import { newNote } from "./explorer/actions";
import { tabCommands } from "./groups/commands";
import { explorer } from "./explorer/explorerState";
import { activeNote } from "./sidePane/activeNote";
import { sidePane } from "./sidePane/sidePaneStore";

/**
 * The workspace commands of the notes scope, as plain descriptions for the keyboard registry.
 * The tab and group commands are in groups/commands.ts.
 */

export interface NotesCommandContext {
  navigate: (path: string, options?: { state?: unknown }) => void;
  /** The note open in the workspace, if any. */
  noteId?: string;
  /** The folder of the open note, for new notes. */
  folderId?: string | null;
}

export function notesCommands(): Command<NotesCommandContext, { noteId?: string }>[] {
  return [
    {
      id: "notes.open",
      title: "Open note",
      category: "Notes",
      scope: "notes",
      palette: false,
      run: (ctx, args) => {
        if (!args?.noteId) return false;
        ctx.navigate(`/notes/${args.noteId}`);
      },
    },
    {
      id: "notes.switcher.open",
      title: "Quick switcher",
      category: "Notes",
      scope: "notes",
      keys: ["mod+o"],
      run: () => openSwitcher(),
    },
    {
      id: "notes.search.open",
      title: "Search all notes",
      category: "Notes",
      scope: "notes",
      keys: ["mod+shift+f"],
      run: () => openNoteSearch(),
    },
    {
      id: "notes.new",
      title: "New note",
      category: "Notes",
      scope: "notes",
      keys: ["alt+n", "mod+; n"],
      mutates: true,
      exclusive: true,
      run: (ctx) => newNote(ctx.navigate, ctx.folderId ?? null),
    },
    {
      id: "notes.rename",
      title: "Rename note",
      category: "Notes",
      scope: "notes",
      keys: ["f2"],
      mutates: true,
      enabled: (ctx) => ctx.noteId !== undefined,
      run: (ctx) => {
        if (!ctx.noteId) return false;
        explorer.startRename(ctx.noteId);
      },
    },
    {
      id: "notes.mode.toggle",
      title: "Toggle Live Preview and Source",
      category: "Notes",
      scope: "notes",
      keys: ["mod+e"],
      enabled: () => activeNote() !== undefined,
      run: () => activeNote()?.toggleMode(),
    },
    {
      id: "notes.pane.toggle",
      title: "Toggle side pane",
      category: "Notes",
      scope: "notes",
      keys: ["mod+alt+b"],
      checked: () => sidePane.state().open,
      run: () => sidePane.toggle(),
    },
    {
      id: "notes.pane.outline",
      title: "Show outline",
      category: "Notes",
      scope: "notes",
      keys: ["mod+alt+o"],
      run: () => sidePane.toggle("outline"),
    },
  ];
}

let registered = false;

/** Registers the notes commands and the note editor's with the keyboard registry once. */
export function registerNotesCommands(): void {
  if (registered) return;
  registered = true;
  registerCommands(notesCommands() as Command[]);
  registerCommands(noteEditorCommands() as Command[]);
  registerCommands(tabCommands());
}
