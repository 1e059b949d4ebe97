import { TrashPage } from "../../../notes/pages/TrashPage";

/** /notes/trash */
export default function NotesTrash() {
  return (
    <>
      <TrashPage />
    </>
  );
}
