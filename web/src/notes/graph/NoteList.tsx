import { For, Show, createEffect, createSignal, on } from "solid-js";
import { LIST_PAGE, listPaging } from "./view";

/**
 * The visually hidden list "Notes in the graph": one button per note that opens it, 200 at a
 * time, so every note stays reachable without the canvas. Focusing a button shows the note as
 * hovered in the graph.
 */
export function NoteList(props: {
  notes: { id: string; title: string }[];
  onOpen(id: string): void;
  onFocusNote(id: string | null): void;
}) {
  const [shown, setShown] = createSignal(LIST_PAGE);
  let list: HTMLUListElement | undefined;
  // A different set of notes starts from the first page again.
  createEffect(
    on(
      () => props.notes,
      () => setShown(LIST_PAGE),
      { defer: true },
    ),
  );
  const paging = () => listPaging(shown(), props.notes.length);
  const more = () => {
    const first = shown();
    setShown(first + LIST_PAGE);
    list?.querySelectorAll("button")[first]?.focus();
  };
  return (
    <div class="sr-only notes-graph-list">
      <ul ref={list} aria-label={paging().label}>
        <For each={props.notes.slice(0, shown())}>
          {(note) => (
            <li>
              <button
                type="button"
                onClick={() => props.onOpen(note.id)}
                onFocus={() => props.onFocusNote(note.id)}
                onBlur={() => props.onFocusNote(null)}
              >
                {note.title || "Untitled"}
              </button>
            </li>
          )}
        </For>
      </ul>
      <Show when={paging().more}>
        {(text) => (
          <button type="button" onClick={more}>
            {text()}
          </button>
        )}
      </Show>
    </div>
  );
}
