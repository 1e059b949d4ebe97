import { FilesTrashPage } from "../../../files/pages/FilesTrashPage";

/** /files/trash */
export default function FilesTrash() {
  return <FilesTrashPage />;
}
