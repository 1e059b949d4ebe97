import { defaultKeymap, history, historyKeymap, indentWithTab } from "@codemirror/commands";
import { markdown } from "@codemirror/lang-markdown";
import { defaultHighlightStyle, syntaxHighlighting } from "@codemirror/language";
import {
  Annotation,
  Compartment,
  EditorState,
  Transaction,
  type Extension,
} from "@codemirror/state";
import {
  EditorView,
  drawSelection,
  highlightActiveLine,
  keymap,
  lineNumbers,
} from "@codemirror/view";
import { createEffect, on, onCleanup, onMount } from "solid-js";
import type { TextChange } from "../saving/merge";
import type { EditorTarget } from "../saving/reconciler";

/** The note body in Source mode: CodeMirror with the markdown language. */

export interface EditorOptions {
  lineWrapping: boolean;
  showLineNumbers: boolean;
  highlightActiveLine: boolean;
  spellcheck: boolean;
  useTabs: boolean;
  tabSize: number;
}

export const defaultEditorOptions: EditorOptions = {
  lineWrapping: true,
  showLineNumbers: false,
  highlightActiveLine: false,
  spellcheck: true,
  useTabs: true,
  tabSize: 4,
};

/** Marks changes that came from elsewhere, so they are not reported as typing. */
const remote = Annotation.define<boolean>();

function optionExtensions(o: EditorOptions): Extension[] {
  const ext: Extension[] = [
    EditorState.tabSize.of(o.tabSize),
    EditorView.contentAttributes.of({ spellcheck: o.spellcheck ? "true" : "false" }),
  ];
  if (o.lineWrapping) ext.push(EditorView.lineWrapping);
  if (o.showLineNumbers) ext.push(lineNumbers());
  if (o.highlightActiveLine) ext.push(highlightActiveLine());
  return ext;
}

/** The reconciler's view of a CodeMirror editor. */
export function editorTarget(view: EditorView): EditorTarget {
  return {
    text: () => view.state.doc.toString(),
    applyRemote(changes: readonly TextChange[]) {
      view.dispatch({
        changes: changes.map((c) => ({ from: c.from, to: c.to, insert: c.insert })),
        annotations: [Transaction.addToHistory.of(false), remote.of(true)],
      });
    },
    replaceFirst(oldText, newText) {
      const at = view.state.doc.toString().indexOf(oldText);
      if (at < 0) return false;
      view.dispatch({ changes: { from: at, to: at + oldText.length, insert: newText } });
      return true;
    },
  };
}

export function SourceEditor(props: {
  label: string;
  docKey: string;
  text: string;
  /** Raising it reloads the text and forgets the undo history. */
  revision: number;
  options: EditorOptions;
  onInput: (text: string) => void;
  onComposing?: (composing: boolean) => void;
  onView?: (view: EditorView | undefined) => void;
}) {
  let host!: HTMLDivElement;
  let view: EditorView | undefined;
  const options = new Compartment();

  const stateFor = (text: string) =>
    EditorState.create({
      doc: text,
      extensions: [
        history(),
        drawSelection(),
        markdown(),
        syntaxHighlighting(defaultHighlightStyle, { fallback: true }),
        keymap.of([...defaultKeymap, ...historyKeymap, indentWithTab]),
        options.of(optionExtensions(props.options)),
        EditorView.contentAttributes.of({ "aria-label": props.label }),
        EditorView.updateListener.of((u) => {
          if (!u.docChanged) return;
          if (u.transactions.every((t) => t.annotation(remote))) return;
          props.onInput(u.state.doc.toString());
        }),
        EditorView.domEventHandlers({
          compositionstart: () => props.onComposing?.(true),
          compositionend: () => props.onComposing?.(false),
        }),
      ],
    });

  onMount(() => {
    view = new EditorView({ state: stateFor(props.text), parent: host });
    props.onView?.(view);
  });

  createEffect(
    on(
      () => [props.docKey, props.revision] as const,
      () => view?.setState(stateFor(props.text)),
      { defer: true },
    ),
  );

  createEffect(
    on(
      () => props.options,
      (o) => view?.dispatch({ effects: options.reconfigure(optionExtensions(o)) }),
      { defer: true },
    ),
  );

  onCleanup(() => {
    props.onView?.(undefined);
    view?.destroy();
    view = undefined;
  });

  return <div class="note-editor" ref={host} data-doc={props.docKey} />;
}
