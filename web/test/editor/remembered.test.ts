import { history, undo, undoDepth } from "@codemirror/commands";
import { EditorState, type Transaction } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { beforeEach, describe, expect, test } from "vitest";
import {
  forgetAllStates,
  recallState,
  rememberedCount,
  rememberState,
  REMEMBERED_DOCUMENTS,
} from "../../src/editor/remembered";

// Remembering reads only the view's state and scroll position; a stand-in holds both.
function fakeView(text: string, edits: string[] = []): EditorView {
  let state = EditorState.create({ doc: text, extensions: [history()] });
  for (const e of edits)
    state = state.update({ changes: { from: state.doc.length, insert: e } }).state;
  return { state, scrollDOM: { scrollTop: 120 } } as unknown as EditorView;
}

describe("remembered state", () => {
  beforeEach(() => forgetAllStates());

  test("coming back to unchanged text restores history and scroll", () => {
    const view = fakeView("a", ["b", "c"]);
    rememberState("n1", view);
    const back = recallState("n1", "abc", [history()]);
    expect(back?.scrollTop).toBe(120);
    // Quick successive edits form one undo step.
    expect(undoDepth(back!.state)).toBe(1);
    let state = back!.state;
    undo({ state, dispatch: (tr: Transaction) => (state = tr.state) });
    expect(state.doc.toString()).toBe("a");
  });

  test("changed text forgets what was remembered", () => {
    rememberState("n1", fakeView("a", ["b"]));
    expect(recallState("n1", "something else", [history()])).toBeUndefined();
    expect(recallState("n1", "ab", [history()])).toBeUndefined();
  });

  test(`keeps the ${REMEMBERED_DOCUMENTS} most recently left documents`, () => {
    for (let i = 0; i < REMEMBERED_DOCUMENTS + 5; i++) rememberState("n" + i, fakeView("t" + i));
    expect(rememberedCount()).toBe(REMEMBERED_DOCUMENTS);
    expect(recallState("n0", "t0", [])).toBeUndefined();
    expect(recallState("n24", "t24", [])).toBeDefined();
  });

  test("an account change empties the memory", () => {
    rememberState("n1", fakeView("a"));
    forgetAllStates();
    expect(recallState("n1", "a", [])).toBeUndefined();
  });
});
