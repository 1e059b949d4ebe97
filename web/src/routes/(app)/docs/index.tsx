import { DocPage } from "../../../docs/DocPage";

/** /docs shows the welcome page. */
export default function DocsIndex() {
  return <DocPage slug="welcome" />;
}
