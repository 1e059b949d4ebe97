import { GraphPage } from "../../../notes/graph/GraphPage";

/** /notes/graph */
export default function NotesGraph() {
  return <GraphPage />;
}
