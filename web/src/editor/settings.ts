/** The `notes.editor` options of the account settings, with their defaults. */
export interface NoteEditorSettings {
  autoPair: { brackets: boolean; quotes: boolean; markdown: boolean };
  indent: { useTabs: boolean; tabSize: number; guides: boolean };
  fold: { headings: boolean; lists: boolean };
  smartLists: boolean;
  livePreview: boolean;
  readableLineLength: boolean;
  lineWrapping: boolean;
  showLineNumbers: boolean;
  highlightActiveLine: boolean;
  spellcheck: boolean;
}

export const defaultNoteEditorSettings: NoteEditorSettings = {
  autoPair: { brackets: true, quotes: true, markdown: true },
  indent: { useTabs: true, tabSize: 4, guides: true },
  fold: { headings: true, lists: true },
  smartLists: true,
  livePreview: true,
  readableLineLength: true,
  lineWrapping: true,
  showLineNumbers: false,
  highlightActiveLine: false,
  spellcheck: true,
};

const bool = (v: unknown, d: boolean) => (typeof v === "boolean" ? v : d);
const obj = (v: unknown): Record<string, unknown> =>
  v && typeof v === "object" ? (v as Record<string, unknown>) : {};

/** The settings from a stored `notes.editor` value: unknown or bad members take their default. */
export function noteEditorSettingsOf(raw: unknown): NoteEditorSettings {
  const r = obj(raw);
  const d = defaultNoteEditorSettings;
  const ap = obj(r.autoPair);
  const ind = obj(r.indent);
  const fold = obj(r.fold);
  const size =
    typeof ind.tabSize === "number" && Number.isInteger(ind.tabSize)
      ? Math.min(8, Math.max(1, ind.tabSize))
      : d.indent.tabSize;
  return {
    autoPair: {
      brackets: bool(ap.brackets, true),
      quotes: bool(ap.quotes, true),
      markdown: bool(ap.markdown, true),
    },
    indent: { useTabs: bool(ind.useTabs, true), tabSize: size, guides: bool(ind.guides, true) },
    fold: { headings: bool(fold.headings, true), lists: bool(fold.lists, true) },
    smartLists: bool(r.smartLists, d.smartLists),
    livePreview: bool(r.livePreview, d.livePreview),
    readableLineLength: bool(r.readableLineLength, d.readableLineLength),
    lineWrapping: bool(r.lineWrapping, d.lineWrapping),
    showLineNumbers: bool(r.showLineNumbers, d.showLineNumbers),
    highlightActiveLine: bool(r.highlightActiveLine, d.highlightActiveLine),
    spellcheck: bool(r.spellcheck, d.spellcheck),
  };
}
