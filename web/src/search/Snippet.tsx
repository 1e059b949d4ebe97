import { For } from "solid-js";
import { snippetParts } from "./snippet";

/** A snippet as text nodes and <mark> elements, never as HTML. */
export function Snippet(props: { text: string; class?: string }) {
  return (
    <span class={props.class}>
      <For each={snippetParts(props.text)}>
        {(p) => (p.marked ? <mark>{p.text}</mark> : <>{p.text}</>)}
      </For>
    </span>
  );
}
