import { DiagramsListPage } from "../../../diagrams/pages/DiagramsListPage";

/** /diagrams */
export default function Diagrams() {
  return <DiagramsListPage />;
}
