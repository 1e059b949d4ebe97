import { useParams } from "@solidjs/router";
import { FilesExplorerPage } from "../../../files/pages/FilesExplorerPage";

/** /files/:folderId: the file explorer inside one folder. */
export default function FilesFolder() {
  const params = useParams();
  return <FilesExplorerPage folderId={params.folderId} />;
}
