import { useParams } from "@solidjs/router";
import { DiagramRenamePage } from "../../../../diagrams/pages/DiagramRenamePage";

/** /diagrams/:diagramId/edit */
export default function DiagramEdit() {
  const params = useParams<{ diagramId: string }>();
  return <DiagramRenamePage id={params.diagramId} />;
}
