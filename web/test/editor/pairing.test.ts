import { closeBrackets, insertBracket } from "@codemirror/autocomplete";
import { insertNewlineContinueMarkup, markdown, markdownLanguage } from "@codemirror/lang-markdown";
import { insertNewlineAndIndent } from "@codemirror/commands";
import { EditorSelection, EditorState, type Transaction } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { markPairing } from "../../src/editor/pairing";
import { noteDialect } from "../../src/editor/syntax";

/** Types keys into a state as the editor would: pairing first, then plain input; "\n" is Enter. */
function typeInto(keys: string, start = ""): string {
  let state = EditorState.create({
    doc: start,
    selection: EditorSelection.cursor(start.length),
    extensions: [
      markdown({ base: markdownLanguage, extensions: noteDialect, addKeymap: false }),
      EditorState.languageData.of(() => [
        {
          closeBrackets: { brackets: ["(", "[", "{", "`", "*", "_", "~"], before: ")]}'\":;>*_~`" },
        },
      ]),
      closeBrackets(),
      markPairing(),
    ],
  });
  for (const key of keys) {
    if (key === "\n") {
      const target = {
        state,
        dispatch: (tr: Transaction) => {
          state = tr.state;
        },
      };
      if (!insertNewlineContinueMarkup(target)) insertNewlineAndIndent(target);
      continue;
    }
    const head = state.selection.main.head;
    const tr =
      insertBracket(state, key) ??
      state.update({
        changes: { from: head, insert: key },
        selection: EditorSelection.cursor(head + 1),
        userEvent: "input.type",
      });
    state = tr.state;
  }
  return state.doc.toString();
}

describe("mark pairing", () => {
  it.each([
    ["a lone star before a space", "2 * 3 = 6", "2 * 3 = 6"],
    ["a list item then Enter", "- item one * note\nitem two", "- item one * note\n- item two"],
    ["a star list item", "* one", "* one"],
    ["an underscore before a space", "a _ b", "a _ b"],
    ["a fence typed by hand", "```js\nx\n```\nafter", "```js\nx\n```\nafter"],
    ["Enter inside emphasis", "*bold\nnext", "*bold\nnext"],
    ["Enter inside inline code", "`co\nde", "`co\nde"],
  ])("%s saves what was typed", (_name, keys, want) => {
    expect(typeInto(keys)).toBe(want);
  });

  it.each([
    ["emphasis closed by typing over", "*em*", "*em*"],
    ["a kept pair", "*em", "*em*"],
    ["inline code", "`x` y", "`x` y"],
    ["strike-through with a space inside", "~a b", "~a b~"],
    ["a bracket is not a mark", "(a\nb", "(a\nb)"],
  ])("%s keeps its pair", (_name, keys, want) => {
    expect(typeInto(keys)).toBe(want);
  });
});
