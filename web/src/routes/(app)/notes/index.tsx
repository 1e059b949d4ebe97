/** /notes: the workspace with no note open. */
export default function NotesIndex() {
  return (
    <>
      <div class="notes-empty">
        <h1>Notes</h1>
        <p>Pick a note in the explorer, or create one.</p>
      </div>
    </>
  );
}
