import { Workspace } from "../../../notes/Workspace";
import { TrashPage } from "../../../notes/pages/TrashPage";

/** /notes/trash */
export default function NotesTrash() {
  return (
    <Workspace>
      <TrashPage />
    </Workspace>
  );
}
