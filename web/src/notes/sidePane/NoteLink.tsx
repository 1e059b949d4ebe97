import { useNavigate } from "@solidjs/router";
import type { JSX } from "solid-js";

/**
 * A link to a note (or the Trash) inside the side pane. A plain click opens it in the
 * workspace; with the workspace's single note view, Mod-click and the split gestures open it
 * there too. A middle click is left to the browser.
 */
export function NoteLink(props: {
  path: string;
  class?: string;
  title?: string;
  children: JSX.Element;
}) {
  const navigate = useNavigate();
  return (
    <a
      class={props.class}
      href={props.path}
      title={props.title}
      onClick={(e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        navigate(props.path);
      }}
    >
      {props.children}
    </a>
  );
}
