import { FilesExplorerPage } from "../../../files/pages/FilesExplorerPage";

/** /files: the top of the file explorer. */
export default function FilesIndex() {
  return <FilesExplorerPage />;
}
