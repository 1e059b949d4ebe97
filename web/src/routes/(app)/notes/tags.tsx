import { Workspace } from "../../../notes/Workspace";
import { TagsPage } from "../../../notes/pages/TagsPage";

/** /notes/tags */
export default function NotesTags() {
  return (
    <Workspace>
      <TagsPage />
    </Workspace>
  );
}
