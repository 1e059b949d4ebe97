import type { RouteSectionProps } from "@solidjs/router";
import { DocsLayout } from "../../../docs/DocsLayout";

export default function DocsSection(props: RouteSectionProps) {
  return <DocsLayout>{props.children}</DocsLayout>;
}
