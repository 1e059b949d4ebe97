import { closeBrackets, closeBracketsKeymap } from "@codemirror/autocomplete";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { markdown, markdownLanguage } from "@codemirror/lang-markdown";
import { indentUnit } from "@codemirror/language";
import { search } from "@codemirror/search";
import { Compartment, EditorState, type Extension } from "@codemirror/state";
import {
  drawSelection,
  EditorView,
  highlightActiveLine,
  keymap,
  lineNumbers,
} from "@codemirror/view";
import { detectPlatform } from "../lib/core/commands/platform";
import { noteEditorCommands, type NoteEditorCommandContext } from "./commands";
import { mentionCompletion, type MentionSources } from "./completion";
import { noteEditorHost, type NoteEditorHost } from "./context";
import { noteFolding } from "./folding";
import { commandKeymap } from "./keys";
import { linkHandling } from "./links";
import { hangingIndent } from "./hangingIndent";
import { findMatchCount } from "./findCount";
import { livePreview } from "./livePreview";
import { codeBlocks, codeLanguages } from "./codeBlocks";
import { markPairing } from "./pairing";
import { revealFlash } from "./reveal";
import { defaultNoteEditorSettings, type NoteEditorSettings } from "./settings";
import { noteDialect } from "./syntax";
import { noteTheme } from "./theme";
import "../markdown/markdown.css";

export interface NoteEditorOptions extends NoteEditorHost {
  settings?: NoteEditorSettings;
  /** The mode to start in; defaults to the `livePreview` setting. */
  livePreview?: boolean;
  /** The small editor of project card details: no note tools, no fold gutter, no minimum height. */
  compact?: boolean;
  /** The note being edited; needed by Copy link to this block. */
  noteId?: string;
  /** Sources of "@" completion; without them there is none. */
  completion?: MentionSources;
  /** Also bind the editor commands in the editor's own keymap (default on). */
  ownKeys?: boolean;
}

const previewMode = new Compartment();
const settingsPart = new Compartment();

const PAIR_BEFORE = ")]}'\":;>*_~`";

function settingsExtensions(s: NoteEditorSettings, compact: boolean): Extension[] {
  const pairs: string[] = [];
  if (s.autoPair.brackets) pairs.push("(", "[", "{");
  if (s.autoPair.quotes) pairs.push('"', "'");
  if (s.autoPair.markdown) pairs.push("`", "*", "_", "~");
  const ext: Extension[] = [
    EditorState.tabSize.of(s.indent.tabSize),
    indentUnit.of(s.indent.useTabs ? "\t" : " ".repeat(s.indent.tabSize)),
    EditorView.contentAttributes.of({ spellcheck: s.spellcheck ? "true" : "false" }),
    noteTheme({ readableLineLength: s.readableLineLength && !compact, compact }),
  ];
  if (pairs.length)
    ext.push(
      EditorState.languageData.of(() => [
        { closeBrackets: { brackets: pairs, before: PAIR_BEFORE } },
      ]),
      closeBrackets(),
    );
  if (s.autoPair.markdown) ext.push(markPairing());
  if (s.lineWrapping) ext.push(EditorView.lineWrapping);
  if (s.showLineNumbers) ext.push(lineNumbers());
  if (s.highlightActiveLine) ext.push(highlightActiveLine());
  if (!compact) ext.push(noteFolding({ headings: s.fold.headings, lists: s.fold.lists }));
  return ext;
}

// The find panel speaks the product's words.
const phrases = EditorState.phrases.of({
  Find: "Find in note",
  "match case": "Match case",
  "by word": "Whole word",
  regexp: "Regular expression",
  next: "Next match (Enter)",
  previous: "Previous match (Shift+Enter)",
  Replace: "Replace with",
  replace: "Replace this match",
  "replace all": "Replace all matches",
  all: "Select all matches",
  close: "Close (Esc)",
  "Go to line": "Go to line",
});

/**
 * Everything the note body's CodeMirror needs for the dialect: the markdown language with its
 * extensions, Live Preview (switchable without losing history or cursor), links, mentions,
 * completion, folding, find, the commands' keys and the `notes.editor` settings.
 */
export function noteEditorExtensions(options: NoteEditorOptions): Extension[] {
  const settings = options.settings ?? defaultNoteEditorSettings;
  const compact = options.compact ?? false;
  const live = options.livePreview ?? settings.livePreview;
  const commands = noteEditorCommands().filter((c) => !compact || c.id !== "notes.link.copy-block");
  const context = (view: EditorView): NoteEditorCommandContext => ({
    view,
    noteId: options.noteId,
    notice: options.notice,
  });
  const ext: Extension[] = [
    noteEditorHost.of(options),
    history(),
    drawSelection(),
    // Our own paste-as-link (it encodes parentheses and skips addresses) replaces the built-in one.
    markdown({
      base: markdownLanguage,
      extensions: noteDialect,
      addKeymap: false,
      pasteURLAsLink: false,
      codeLanguages: [...codeLanguages],
    }),
    codeBlocks(),
    settingsPart.of(settingsExtensions(settings, compact)),
    previewMode.of(live ? livePreview() : []),
    linkHandling(),
    hangingIndent,
    revealFlash,
    search({ top: true }),
    findMatchCount,
    phrases,
    EditorView.editorAttributes.of({
      class: compact ? "cm-note-editor cm-note-compact" : "cm-note-editor",
    }),
  ];
  if (options.completion && !compact) ext.push(mentionCompletion(options.completion));
  if (options.ownKeys !== false)
    ext.push(keymap.of(commandKeymap(commands, context, detectPlatform())));
  ext.push(keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...historyKeymap]));
  return ext;
}

/** Switches between Live Preview and Source; undo history, selection and scroll stay. */
export function setLivePreview(view: EditorView, on: boolean): void {
  view.dispatch({ effects: previewMode.reconfigure(on ? livePreview() : []) });
}

export function isLivePreview(view: EditorView): boolean {
  return view.dom.classList.contains("cm-live-preview");
}

/** Applies changed `notes.editor` settings to a running editor. */
export function setNoteEditorSettings(
  view: EditorView,
  settings: NoteEditorSettings,
  compact = false,
): void {
  view.dispatch({ effects: settingsPart.reconfigure(settingsExtensions(settings, compact)) });
}

export { noteEditorCommands, type NoteEditorCommandContext } from "./commands";
export { copyBlockLink } from "./blockLink";
export { revealInEditor, findTarget } from "./reveal";
export { rememberState, recallState, forgetState, forgetAllStates } from "./remembered";
export { followLinkAtCursor } from "./links";
export {
  noteEditorSettingsOf,
  defaultNoteEditorSettings,
  type NoteEditorSettings,
} from "./settings";
export type { NoteEditorHost } from "./context";
export type {
  MentionSources,
  CompletionNote,
  CompletionHeading,
  CompletionBlock,
} from "./completion";
