import { A } from "@solidjs/router";

export function NoteNotFound() {
  return (
    <div class="note-not-found">
      <h1>Note not found</h1>
      <p>This note no longer exists, or it is in the trash.</p>
      <A href="/notes">Back to Notes</A>
    </div>
  );
}
