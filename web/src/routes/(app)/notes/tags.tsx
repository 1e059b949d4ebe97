import { TagsPage } from "../../../notes/pages/TagsPage";

/** /notes/tags */
export default function NotesTags() {
  return (
    <>
      <TagsPage />
    </>
  );
}
