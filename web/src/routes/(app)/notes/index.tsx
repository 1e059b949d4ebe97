import { NoteGroups } from "../../../notes/groups/NoteGroups";

/** /notes: the tab groups with the focused group's active tab cleared. */
export default function NotesIndex() {
  return <NoteGroups />;
}
