import { EditorState, StateEffect, type Extension } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";

/**
 * Remembered editor state for the 20 most recently left documents: undo history, folds,
 * selection and scroll, kept with the text they belong to. Coming back to a document whose
 * text is unchanged restores them; any other text forgets them. Emptied on account change.
 */

export const REMEMBERED_DOCUMENTS = 20;

interface Entry {
  state: EditorState;
  scrollTop: number;
}

const memory = new Map<string, Entry>();

export function rememberState(key: string, view: EditorView): void {
  memory.delete(key);
  memory.set(key, { state: view.state, scrollTop: view.scrollDOM.scrollTop });
  while (memory.size > REMEMBERED_DOCUMENTS) memory.delete(memory.keys().next().value!);
}

/**
 * The remembered state for the document when its text is still `text`, reconfigured with the
 * current extensions (history and folds are state fields and survive that).
 */
export function recallState(
  key: string,
  text: string,
  extensions: Extension,
): { state: EditorState; scrollTop: number } | undefined {
  const entry = memory.get(key);
  memory.delete(key);
  if (!entry || entry.state.doc.toString() !== text) return undefined;
  const state = entry.state.update({ effects: StateEffect.reconfigure.of(extensions) }).state;
  return { state, scrollTop: entry.scrollTop };
}

export function forgetState(key: string): void {
  memory.delete(key);
}

/** Called when the signed-in account changes. */
export function forgetAllStates(): void {
  memory.clear();
}

export function rememberedCount(): number {
  return memory.size;
}
