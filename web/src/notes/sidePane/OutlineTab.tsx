import { For, Show, createEffect, createMemo, createSignal, on, onCleanup } from "solid-js";
import { outlineOf, type Heading } from "../outline";
import type { ActiveNote } from "./activeNote";
import { currentHeading, nestOutline, type OutlineNode } from "./outlineTree";

const OUTLINE_DELAY_MS = 150;

/** The Outline tab: the note's headings nested by level, the current one marked. */
export function OutlineTab(props: { note: ActiveNote }) {
  const [headings, setHeadings] = createSignal<Heading[]>(outlineOf(props.note.body()));
  createEffect(
    on(
      () => props.note.body(),
      (body) => {
        const timer = setTimeout(() => setHeadings(outlineOf(body)), OUTLINE_DELAY_MS);
        onCleanup(() => clearTimeout(timer));
      },
      { defer: true },
    ),
  );
  const tree = createMemo(() => nestOutline(headings()));
  const current = () => currentHeading(headings(), props.note.cursorLine());

  const Nodes = (p: { nodes: OutlineNode[] }) => (
    <ul class="outline-list">
      <For each={p.nodes}>
        {(n) => (
          <li>
            <button
              type="button"
              class="outline-item"
              classList={{ current: current() === n.index }}
              aria-current={current() === n.index ? "location" : undefined}
              onClick={() => props.note.reveal(n.heading.line)}
            >
              {n.heading.text}
            </button>
            <Show when={n.children.length > 0}>
              <Nodes nodes={n.children} />
            </Show>
          </li>
        )}
      </For>
    </ul>
  );

  return (
    <nav class="pane-outline" aria-label="Outline">
      <Show
        when={tree().length > 0}
        fallback={<p class="pane-empty">No headings yet. Start a line with # to add one.</p>}
      >
        <Nodes nodes={tree()} />
      </Show>
    </nav>
  );
}
