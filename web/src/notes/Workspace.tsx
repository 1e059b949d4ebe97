import type { JSX } from "solid-js";
import { Explorer } from "./explorer/Explorer";
import { NotesDialogs } from "./dialogs/NotesDialogs";
import "./notes.css";

/** The notes workspace: the explorer on the left, one note (or a notes page) on the right. */
export function Workspace(props: { children: JSX.Element }) {
  return (
    <div class="notes-workspace">
      <Explorer />
      <section class="notes-main">{props.children}</section>
      <NotesDialogs />
    </div>
  );
}
