import { NoteGroups } from "../../../notes/groups/NoteGroups";

/** /notes/:noteId: the note open in the focused tab group, beside any other groups. */
export default function NoteRoute() {
  return <NoteGroups />;
}
