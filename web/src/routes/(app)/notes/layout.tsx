import type { RouteSectionProps } from "@solidjs/router";
import { Workspace } from "../../../notes/Workspace";

/** The notes workspace around every /notes route, kept while moving between notes. */
export default function NotesLayout(props: RouteSectionProps) {
  return <Workspace>{props.children}</Workspace>;
}
