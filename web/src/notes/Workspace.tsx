import { useNavigate, useParams } from "@solidjs/router";
import PanelLeftOpen from "lucide-solid/icons/panel-left-open";
import { Show, createEffect, createSignal, on, onCleanup, type JSX } from "solid-js";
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

/** Widths at which the explorer and the side pane lie over the page as drawers. */
export const DRAWER_QUERY = "(max-width: 767px)";

function matchesMedia(query: string): () => boolean {
  const list = typeof matchMedia === "function" ? matchMedia(query) : undefined;
  const [matches, setMatches] = createSignal(list?.matches ?? false);
  const onChange = () => setMatches(list?.matches ?? false);
  list?.addEventListener("change", onChange);
  onCleanup(() => list?.removeEventListener("change", onChange));
  return matches;
}

/**
 * The notes workspace: the explorer on the left, one note (or a notes page) in the middle and,
 * while a note is open and the pane is, the note sidebar on the right. Each of the three scrolls
 * on its own. On narrow screens the explorer is a drawer over the page, open on the notes page
 * and closed once a note opens; the stored "hidden" choice is the wide layout's.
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
  const narrow = matchesMedia(DRAWER_QUERY);
  const [drawerOpen, setDrawerOpen] = createSignal(params.noteId === undefined);
  createEffect(
    on(
      () => params.noteId,
      () => setDrawerOpen(false),
      { defer: true },
    ),
  );
  const explorerShown = () => (narrow() ? drawerOpen() : !hidden());
  // The drawer takes the focus as it opens and gives it to its button as it closes.
  let column: HTMLDivElement | undefined;
  let showButton: HTMLButtonElement | undefined;
  const openDrawer = () => {
    setDrawerOpen(true);
    requestAnimationFrame(() => column?.querySelector<HTMLElement>("button, a[href]")?.focus());
  };
  const closeDrawer = () => {
    setDrawerOpen(false);
    requestAnimationFrame(() => showButton?.focus());
  };
  // The open drawer closes with Escape wherever the focus is.
  const onKey = (e: KeyboardEvent) => {
    if (e.key === "Escape" && narrow() && drawerOpen() && !e.defaultPrevented) closeDrawer();
  };
  window.addEventListener("keydown", onKey);
  onCleanup(() => window.removeEventListener("keydown", onKey));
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
      classList={{
        "tree-hidden": !explorerShown(),
        "pane-open": paneShown(),
        drawers: narrow(),
      }}
      style={{ "--tree-width": `${width()}px` }}
    >
      <Show
        when={explorerShown()}
        fallback={
          <button
            ref={showButton}
            type="button"
            class="button small explorer-show"
            onClick={() => (narrow() ? openDrawer() : setNotes("treeHidden", false))}
          >
            <PanelLeftOpen size={16} aria-hidden="true" />
            Show explorer
          </button>
        }
      >
        <div class="explorer-column" ref={column}>
          <Explorer onHide={() => (narrow() ? closeDrawer() : setNotes("treeHidden", true))} />
          <Show when={!narrow()}>
            <ExplorerEdge
              width={width()}
              onPreview={setPreview}
              onCommit={(w) => setNotes("treeWidth", w)}
            />
          </Show>
        </div>
        <Show when={narrow()}>
          <div class="explorer-backdrop" aria-hidden="true" onClick={closeDrawer} />
        </Show>
      </Show>
      <section class="notes-main">{props.children}</section>
      <Show when={paneShown()}>
        <SidePane />
      </Show>
      <NotesDialogs />
    </div>
  );
}
