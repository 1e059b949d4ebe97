import { Annotation, EditorState, Prec, Transaction } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { createEffect, on, onCleanup, onMount } from "solid-js";
import {
  forgetState,
  noteEditorExtensions,
  recallState,
  rememberState,
  revealInEditor,
  setLivePreview,
  setNoteEditorSettings,
  type MentionSources,
  type NoteEditorHost,
  type NoteEditorSettings,
} from "../../editor";
import { commandKeyHandler } from "../../lib/core/commands";
import type { TextChange } from "../saving/merge";
import type { EditorTarget } from "../saving/reconciler";

/**
 * The note body: CodeMirror with the note editor's extensions, in Live Preview or Source. Mode
 * and settings switch in place, keeping undo history, selection and scroll.
 */

/** Marks changes that came from elsewhere, so they are not reported as typing. */
const remote = Annotation.define<boolean>();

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
  livePreview: boolean;
  settings: NoteEditorSettings;
  host: NoteEditorHost;
  completion: MentionSources;
  /** Keep each document's state (history, selection, scroll) when switching documents. */
  remember?: boolean;
  /** A heading or block to scroll to and flash. */
  target?: string;
  onInput: (text: string) => void;
  onComposing?: (composing: boolean) => void;
  onView?: (view: EditorView | undefined) => void;
  /** The cursor's line (0-based) whenever the selection moves. */
  onCursor?: (line: number) => void;
}) {
  let host!: HTMLDivElement;
  let view: EditorView | undefined;

  // Mode and settings are read once per state; later changes reconfigure the running view.
  const extensions = () => [
    noteEditorExtensions({
      ...props.host,
      settings: props.settings,
      livePreview: props.livePreview,
      noteId: props.docKey,
      completion: props.completion,
    }),
    Prec.highest(keymap.of([commandKeyHandler()])),
    EditorView.contentAttributes.of({ "aria-label": props.label }),
    EditorView.updateListener.of((u) => {
      if (u.selectionSet || u.docChanged)
        props.onCursor?.(u.state.doc.lineAt(u.state.selection.main.head).number - 1);
      if (!u.docChanged) return;
      if (u.transactions.every((t) => t.annotation(remote))) return;
      props.onInput(u.state.doc.toString());
    }),
    EditorView.domEventHandlers({
      compositionstart: () => props.onComposing?.(true),
      compositionend: () => props.onComposing?.(false),
    }),
  ];
  const stateFor = (text: string) => EditorState.create({ doc: text, extensions: extensions() });

  onMount(() => {
    view = new EditorView({ state: stateFor(props.text), parent: host });
    props.onView?.(view);
    if (props.target) revealInEditor(view, props.target);
  });

  createEffect(
    on(
      () => props.docKey,
      (key, oldKey) => {
        if (!view || oldKey === undefined) return;
        if (props.remember) rememberState(oldKey, view);
        const back = props.remember ? recallState(key, props.text, extensions()) : undefined;
        view.setState(back?.state ?? stateFor(props.text));
        if (back) view.scrollDOM.scrollTop = back.scrollTop;
      },
      { defer: true },
    ),
  );

  createEffect(
    on(
      () => props.revision,
      () => {
        if (!view) return;
        forgetState(props.docKey);
        view.setState(stateFor(props.text));
      },
      { defer: true },
    ),
  );

  createEffect(
    on(
      () => props.livePreview,
      (live) => view && setLivePreview(view, live),
      { defer: true },
    ),
  );
  createEffect(
    on(
      () => props.settings,
      (s) => view && setNoteEditorSettings(view, s),
      { defer: true },
    ),
  );
  createEffect(
    on(
      () => props.target,
      (t) => view && t && revealInEditor(view, t),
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
