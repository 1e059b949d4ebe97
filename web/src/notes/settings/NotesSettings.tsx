import { For } from "solid-js";
import { defaultNoteEditorSettings, noteEditorSettingsOf } from "../../editor/settings";
import {
  settingAt,
  setSettingAt,
  useSettings,
  useUpdateSettings,
} from "../../lib/core/prefs/preferences";
import { NumberField } from "../../ui/NumberField";
import { ToggleSwitch } from "../../ui/Switch";

/** The editor's switches: the label and the path inside `notes.editor`. */
const EDITOR_SWITCHES: { label: string; path: string }[] = [
  { label: "Auto-pair brackets", path: "autoPair.brackets" },
  { label: "Auto-pair quotes", path: "autoPair.quotes" },
  { label: "Auto-pair markdown syntax", path: "autoPair.markdown" },
  { label: "Indent using tabs", path: "indent.useTabs" },
  { label: "Indentation guides", path: "indent.guides" },
  { label: "Fold headings", path: "fold.headings" },
  { label: "Fold indentation", path: "fold.lists" },
  { label: "Smart lists", path: "smartLists" },
  { label: "Default to Live Preview", path: "livePreview" },
  { label: "Readable line length", path: "readableLineLength" },
  { label: "Wrap long lines", path: "lineWrapping" },
  { label: "Line numbers", path: "showLineNumbers" },
  { label: "Highlight active line", path: "highlightActiveLine" },
  { label: "Spellcheck", path: "spellcheck" },
];

/** Every text of the section, for the settings search. */
export const NOTES_SETTINGS_TEXTS = [
  "Show notes list",
  "Restore open tabs",
  "Indent width",
  "Reset editor settings",
  "Restore every editor option above to its default.",
  ...EDITOR_SWITCHES.map((s) => s.label),
].join(" ");

const valueAt = (o: unknown, path: string): unknown =>
  path
    .split(".")
    .reduce<unknown>(
      (v, k) => (v && typeof v === "object" ? (v as Record<string, unknown>)[k] : undefined),
      o,
    );

/** The settings page's Notes section: the workspace switches and the note editor's options. */
export function NotesSettings() {
  const settings = useSettings();
  const update = useUpdateSettings();
  const editor = () => noteEditorSettingsOf(settingAt(settings(), "notes.editor"));
  const set = (path: string, value: unknown) =>
    update((s) => setSettingAt(s, path, value)).catch(() => {});
  return (
    <>
      <ToggleSwitch
        id="settings-notes-tree"
        label="Show notes list"
        checked={settingAt(settings(), "notes.treeHidden") !== true}
        onChange={(shown) => set("notes.treeHidden", !shown)}
      />
      <ToggleSwitch
        id="settings-notes-restore"
        label="Restore open tabs"
        description="Reopen the notes you had open, in their tabs and groups, when you come back."
        checked={settingAt(settings(), "notes.restoreTabs") === true}
        onChange={(on) => set("notes.restoreTabs", on)}
      />
      <For each={EDITOR_SWITCHES}>
        {(s) => (
          <ToggleSwitch
            id={`settings-notes-editor-${s.path.replace(".", "-")}`}
            label={s.label}
            checked={valueAt(editor(), s.path) === true}
            onChange={(on) => set(`notes.editor.${s.path}`, on)}
          />
        )}
      </For>
      <NumberField
        id="settings-notes-indent-width"
        label="Indent width"
        value={editor().indent.tabSize}
        min={1}
        max={8}
        onChange={(v) =>
          v !== undefined && v >= 1 && v <= 8 && set("notes.editor.indent.tabSize", Math.round(v))
        }
      />
      <div class="manage-row">
        <div>
          <h3>Reset editor settings</h3>
          <p class="muted">Restore every editor option above to its default.</p>
        </div>
        <button
          type="button"
          class="button"
          onClick={() => set("notes.editor", structuredClone(defaultNoteEditorSettings))}
        >
          Reset all
        </button>
      </div>
    </>
  );
}
