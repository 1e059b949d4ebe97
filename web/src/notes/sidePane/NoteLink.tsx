import { useNavigate } from "@solidjs/router";
import type { JSX } from "solid-js";
import { openHowOf } from "../../markdown/enhance";
import { openIn } from "../groups/actions";
import { tabsLayout } from "../tabs/store";

/**
 * A link to a note (or the Trash) inside the side pane. It opens like a mention, in the focused
 * group: plain in place, Mod-click in a new tab, Mod+Alt split right, Mod+Alt+Shift split down.
 * A middle click is left to the browser.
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
        const m = /^\/notes\/([^/#?]+)(?:#(.*))?$/.exec(props.path);
        if (!m || m[1] === "trash") return navigate(props.path);
        const heading = m[2] ? decodeURIComponent(m[2]) : undefined;
        openIn(tabsLayout().focused, decodeURIComponent(m[1]!), openHowOf(e), heading);
      }}
    >
      {props.children}
    </a>
  );
}
