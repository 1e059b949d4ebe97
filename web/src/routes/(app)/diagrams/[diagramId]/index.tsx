import { useParams } from "@solidjs/router";
import { DiagramCanvasPage } from "../../../../diagrams/pages/DiagramCanvasPage";

/** /diagrams/:diagramId */
export default function DiagramCanvas() {
  const params = useParams<{ diagramId: string }>();
  return <DiagramCanvasPage id={params.diagramId} />;
}
