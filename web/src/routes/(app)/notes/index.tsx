import { Workspace } from "../../../notes/Workspace";

/** /notes: the workspace with no note open. */
export default function NotesIndex() {
  return (
    <Workspace>
      <div class="notes-empty">
        <h1>Notes</h1>
        <p>Pick a note in the explorer, or create one.</p>
      </div>
    </Workspace>
  );
}
