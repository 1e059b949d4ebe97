import { useNavigate, useParams } from "@solidjs/router";
import type { JSX } from "solid-js";
import { useCommandModule } from "../lib/core/commands/solid";
import { registerNotesCommands, type NotesCommandContext } from "./commands";
import { caches } from "./data";
import { Explorer } from "./explorer/Explorer";
import { NotesDialogs } from "./dialogs/NotesDialogs";
import "./notes.css";

/** The notes workspace: the explorer on the left, one note (or a notes page) on the right. */
export function Workspace(props: { children: JSX.Element }) {
  const navigate = useNavigate();
  const params = useParams();
  registerNotesCommands();
  useCommandModule("notes", (): NotesCommandContext => ({
    navigate,
    noteId: params.noteId,
    folderId: params.noteId ? (caches.note(params.noteId)?.folderId ?? null) : null,
  }));
  return (
    <div class="notes-workspace">
      <Explorer />
      <section class="notes-main">{props.children}</section>
      <NotesDialogs />
    </div>
  );
}
