import { useParams } from "@solidjs/router";
import { DocPage } from "../../../docs/DocPage";

export default function DocsPath() {
  const params = useParams<{ path: string }>();
  return <DocPage slug={(params.path ?? "").replace(/\/+$/, "") || "welcome"} />;
}
