import { DiagramsTrashPage } from "../../../diagrams/pages/DiagramsTrashPage";

/** /diagrams/trash */
export default function DiagramsTrash() {
  return <DiagramsTrashPage />;
}
