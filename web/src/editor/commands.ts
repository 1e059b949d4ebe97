import {
  acceptCompletion,
  closeCompletion,
  completionStatus,
  deleteBracketPair,
  moveCompletionSelection,
  startCompletion,
} from "@codemirror/autocomplete";
import { indentLess, indentMore, insertNewline, insertTab } from "@codemirror/commands";
import { deleteMarkupBackward, insertNewlineContinueMarkup } from "@codemirror/lang-markdown";
import { foldAll, foldCode, unfoldAll, unfoldCode } from "@codemirror/language";
import {
  closeSearchPanel,
  findNext,
  findPrevious,
  gotoLine,
  openSearchPanel,
  searchPanelOpen,
  selectMatches,
  selectNextOccurrence,
  selectSelectionMatches,
} from "@codemirror/search";
import type { EditorView } from "@codemirror/view";
import type { Command } from "../lib/core/commands/types";
import { copyBlockLink, SWITCH_TO_EDIT } from "./blockLink";
import { toggleWrap } from "./format";
import { followLinkAtCursor } from "./links";

/**
 * The note editor's commands as plain descriptions for the keyboard registry (scope
 * "notes.editor"). Each runs on the focused editor's view; returning false lets the key fall
 * through to the editor and the browser.
 */
export interface NoteEditorCommandContext {
  /** Absent while the note is shown read-only. */
  view?: EditorView;
  noteId?: string;
  notice?: (message: string) => void;
}

type Ctx = NoteEditorCommandContext;
type Run = (view: EditorView) => boolean;

const onView =
  (run: Run) =>
  (ctx: Ctx): boolean =>
    ctx.view ? run(ctx.view) : false;

const whileCompleting =
  (run: Run) =>
  (ctx: Ctx): boolean =>
    !!ctx.view && completionStatus(ctx.view.state) === "active" && run(ctx.view);

const base = { category: "Notes", scope: "notes.editor" } as const;

function cmd(c: Omit<Command<Ctx>, "category" | "scope">): Command<Ctx> {
  return { ...base, ...c };
}

const tabForward: Run = (view) => {
  const sel = view.state.selection;
  const inList = /^\s*(?:[-*+]|\d{1,9}[.)])\s/.test(view.state.doc.lineAt(sel.main.head).text);
  return sel.ranges.every((r) => r.empty) && !inList ? insertTab(view) : indentMore(view);
};

export function noteEditorCommands(): Command<Ctx>[] {
  return [
    cmd({
      id: "notes.completion.start",
      title: "Show suggestions",
      keys: [
        { key: "mod+space", platform: "other" },
        { key: "ctrl+space", platform: "mac" },
        { key: "alt+`", platform: "mac" },
        { key: "alt+i", platform: "mac" },
      ],
      run: onView(startCompletion),
    }),
    cmd({
      id: "notes.completion.accept",
      title: "Accept suggestion",
      keys: ["enter"],
      palette: false,
      run: whileCompleting(acceptCompletion),
    }),
    cmd({
      id: "notes.completion.close",
      title: "Close suggestions",
      keys: ["escape"],
      palette: false,
      run: whileCompleting(closeCompletion),
    }),
    cmd({
      id: "notes.completion.next",
      title: "Next suggestion",
      keys: ["arrowdown"],
      palette: false,
      run: whileCompleting(moveCompletionSelection(true)),
    }),
    cmd({
      id: "notes.completion.previous",
      title: "Previous suggestion",
      keys: ["arrowup"],
      palette: false,
      run: whileCompleting(moveCompletionSelection(false)),
    }),
    cmd({
      id: "notes.completion.next-page",
      title: "Next page of suggestions",
      keys: ["pagedown"],
      palette: false,
      run: whileCompleting(moveCompletionSelection(true, "page")),
    }),
    cmd({
      id: "notes.completion.previous-page",
      title: "Previous page of suggestions",
      keys: ["pageup"],
      palette: false,
      run: whileCompleting(moveCompletionSelection(false, "page")),
    }),
    cmd({
      id: "notes.format.bold",
      title: "Bold",
      keys: ["mod+b"],
      mutates: true,
      run: onView((v) => toggleWrap(v, "**")),
    }),
    cmd({
      id: "notes.format.italic",
      title: "Italic",
      keys: ["mod+i"],
      mutates: true,
      run: onView((v) => toggleWrap(v, "*")),
    }),
    cmd({
      id: "notes.format.underline",
      title: "Underline",
      keys: ["mod+u"],
      mutates: true,
      run: onView((v) => toggleWrap(v, "<u>", "</u>")),
    }),
    cmd({
      id: "notes.list.continue",
      title: "Continue a list",
      keys: ["enter"],
      palette: false,
      mutates: true,
      run: onView(insertNewlineContinueMarkup),
    }),
    cmd({
      id: "notes.indent.forward",
      title: "Indent",
      keys: ["tab"],
      palette: false,
      mutates: true,
      run: onView(tabForward),
    }),
    cmd({
      id: "notes.indent.back",
      title: "Outdent",
      keys: ["shift+tab"],
      palette: false,
      mutates: true,
      run: onView(indentLess),
    }),
    cmd({
      id: "notes.soft-break",
      title: "Line break within a paragraph",
      keys: ["shift+enter"],
      mutates: true,
      run: onView(insertNewline),
    }),
    cmd({
      id: "notes.bracket.delete",
      title: "Delete a bracket pair",
      keys: ["backspace"],
      palette: false,
      mutates: true,
      run: onView(deleteBracketPair),
    }),
    cmd({
      id: "notes.list.delete-markup",
      title: "Delete a list or quote marker",
      keys: ["backspace"],
      palette: false,
      mutates: true,
      run: onView(deleteMarkupBackward),
    }),
    cmd({
      id: "notes.fold.here",
      title: "Fold",
      keys: [
        { key: "mod+shift+[", platform: "other" },
        { key: "mod+alt+[", platform: "mac" },
      ],
      run: onView(foldCode),
    }),
    cmd({
      id: "notes.fold.undo",
      title: "Unfold",
      keys: [
        { key: "mod+shift+]", platform: "other" },
        { key: "mod+alt+]", platform: "mac" },
      ],
      run: onView(unfoldCode),
    }),
    cmd({
      id: "notes.fold.all",
      title: "Fold all",
      keys: [{ key: "mod+alt+[", platform: "other" }],
      run: onView(foldAll),
    }),
    cmd({
      id: "notes.fold.undo-all",
      title: "Unfold all",
      keys: [{ key: "mod+alt+]", platform: "other" }],
      run: onView(unfoldAll),
    }),
    cmd({
      id: "notes.find.open",
      title: "Find in note",
      keys: ["mod+f"],
      run: onView(openSearchPanel),
    }),
    cmd({
      id: "notes.find.replace",
      title: "Find and replace",
      keys: ["mod+h", { key: "mod+alt+f", platform: "mac" }],
      run: onView(openReplace),
    }),
    cmd({
      id: "notes.find.next",
      title: "Find next",
      keys: ["f3", "mod+g"],
      run: onView(findNext),
    }),
    cmd({
      id: "notes.find.previous",
      title: "Find previous",
      keys: ["shift+f3", "mod+shift+g"],
      run: onView(findPrevious),
    }),
    cmd({
      id: "notes.find.close",
      title: "Close find",
      keys: ["escape"],
      palette: false,
      run: onView((v) => searchPanelOpen(v.state) && closeSearchPanel(v)),
    }),
    cmd({
      id: "notes.find.select-matches",
      title: "Select all matches",
      keys: ["mod+shift+l"],
      run: onView((v) => (searchPanelOpen(v.state) ? selectMatches(v) : selectSelectionMatches(v))),
    }),
    cmd({
      id: "notes.find.select-next",
      title: "Select next match",
      keys: ["mod+d"],
      run: onView(selectNextOccurrence),
    }),
    cmd({
      id: "notes.find.go-to-line",
      title: "Go to line",
      keys: ["mod+alt+g"],
      run: onView(gotoLine),
    }),
    cmd({
      id: "notes.link.follow",
      title: "Follow link",
      keys: ["alt+enter"],
      run: onView(followLinkAtCursor),
    }),
    cmd({
      id: "notes.link.copy-block",
      title: "Copy link to this block",
      keys: ["mod+alt+k"],
      run: (ctx) => {
        if (!ctx.view) {
          ctx.notice?.(SWITCH_TO_EDIT);
          return true;
        }
        if (!ctx.noteId) return false;
        void copyBlockLink(ctx.view, ctx.noteId);
        return true;
      },
    }),
  ];
}

/** Opens find with the replace field focused. */
function openReplace(view: EditorView): boolean {
  openSearchPanel(view);
  requestAnimationFrame(() =>
    view.dom.querySelector<HTMLInputElement>(".cm-search input[name=replace]")?.focus(),
  );
  return true;
}
