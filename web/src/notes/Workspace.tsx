import { useNavigate, useParams } from "@solidjs/router";
import { Show, createSignal, type JSX } from "solid-js";
import { settingAt, useSettings, useUpdateSettings } from "../lib/core/prefs/preferences";
import { useCommandModule } from "../lib/core/commands/solid";
import { registerNotesCommands, type NotesCommandContext } from "./commands";
import { caches } from "./data";
import { Explorer } from "./explorer/Explorer";
import { ExplorerEdge, TREE_WIDTH_DEFAULT, clampTreeWidth } from "./explorer/ExplorerEdge";
import { NotesDialogs } from "./dialogs/NotesDialogs";
import { SidePane } from "./sidePane/SidePane";
import { sidePane } from "./sidePane/sidePaneStore";
import "./notes.css";

/**
 * The notes workspace: the explorer on the left, one note (or a notes page) in the middle and,
 * while a note is open and the pane is, the note sidebar on the right.
 */
export function Workspace(props: { children: JSX.Element }) {
  const navigate = useNavigate();
  const params = useParams();
  registerNotesCommands();
  useCommandModule("notes", (): NotesCommandContext => ({
    navigate,
    noteId: params.noteId,
    folderId: params.noteId ? (caches.note(params.noteId)?.folderId ?? null) : null,
  }));
  const settings = useSettings();
  const update = useUpdateSettings();
  const [preview, setPreview] = createSignal<number | undefined>();
  const stored = () => {
    const w = settingAt(settings(), "notes.treeWidth");
    return typeof w === "number" && Number.isFinite(w) ? clampTreeWidth(w) : TREE_WIDTH_DEFAULT;
  };
  const width = () => preview() ?? stored();
  const paneShown = () => params.noteId !== undefined && sidePane.state().open;
  const hidden = () => settingAt(settings(), "notes.treeHidden") === true;
  const setNotes = (key: string, value: unknown) =>
    void update((s) => {
      const notes = (s.notes && typeof s.notes === "object" ? s.notes : {}) as Record<
        string,
        unknown
      >;
      s.notes = { ...notes, [key]: value };
    }).catch(() => {});
  return (
    <div
      class="notes-workspace"
      classList={{ "tree-hidden": hidden(), "pane-open": paneShown() }}
      style={{ "--tree-width": `${width()}px` }}
    >
      <Show
        when={!hidden()}
        fallback={
          <button type="button" class="explorer-show" onClick={() => setNotes("treeHidden", false)}>
            Show explorer
          </button>
        }
      >
        <div class="explorer-column">
          <Explorer onHide={() => setNotes("treeHidden", true)} />
          <ExplorerEdge
            width={width()}
            onPreview={setPreview}
            onCommit={(w) => setNotes("treeWidth", w)}
          />
        </div>
      </Show>
      <section class="notes-main">{props.children}</section>
      <Show when={paneShown()}>
        <SidePane />
      </Show>
      <NotesDialogs />
    </div>
  );
}
