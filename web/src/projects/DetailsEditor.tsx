import { EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { onCleanup, onMount } from "solid-js";
import { noteEditorExtensions } from "../editor";

/** The card details field: the note editor in its compact form (same dialect, no note tools). */
export function DetailsEditor(props: {
  id: string;
  label: string;
  text: string;
  describedBy?: string;
  onInput: (text: string) => void;
}) {
  let host!: HTMLDivElement;
  let view: EditorView | undefined;
  onMount(() => {
    view = new EditorView({
      parent: host,
      state: EditorState.create({
        doc: props.text,
        extensions: [
          noteEditorExtensions({ titles: () => new Map(), compact: true, livePreview: false }),
          EditorView.contentAttributes.of({
            "aria-label": props.label,
            id: props.id,
            ...(props.describedBy ? { "aria-describedby": props.describedBy } : {}),
          }),
          EditorView.updateListener.of((u) => {
            if (u.docChanged) props.onInput(u.state.doc.toString());
          }),
        ],
      }),
    });
  });
  onCleanup(() => view?.destroy());
  return <div class="details-editor" ref={host} />;
}
