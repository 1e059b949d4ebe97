import { createAsync, useLocation, useNavigate } from "@solidjs/router";
import { openSearchPanel } from "@codemirror/search";
import { EditorView } from "@codemirror/view";
import PanelRight from "lucide-solid/icons/panel-right";
import { Show, createEffect, createMemo, createSignal, on, onCleanup, onMount } from "solid-js";
import {
  copyBlockLink,
  noteEditorSettingsOf,
  setNoteEditorSettings,
  type MentionSources,
  type NoteEditorHost,
} from "../../editor";
import { displayMessage } from "../../lib/core/api/errors";
import { useCommandRegion } from "../../lib/core/commands/solid";
import { onTeardown } from "../../lib/core/auth/leavePage";
import { setPageTitle } from "../../lib/core/shell/pageTitle";
import { settingAt, useSettings } from "../../lib/core/prefs/preferences";
import {
  ageOf,
  fetchLatestNote,
  newestNote,
  noteBlocks,
  noteOutline,
  noteRegistry,
  noteTree,
  rereadNote,
  resolver,
  unsavedStore,
} from "../data";
import type { AutosaveSnapshot } from "../saving/autosave";
import type { StoreHealth } from "../saving/unsavedStore";
import type { Note } from "../types";
import type { OpenHow } from "../../markdown/enhance";
import { publishActiveNote } from "../sidePane/activeNote";
import { NoteChips } from "../sidePane/NoteChips";
import { sidePane } from "../sidePane/sidePaneStore";
import { seenTagColor } from "../sidePane/tagColorMemory";
import { fileAddress } from "./fileAddress";
import { singleLine } from "./singleLine";
import { SourceEditor, editorTarget } from "./SourceEditor";
import { CONFLICT_TEXT, RESTORED_TEXT, countsText, statusText, storageText } from "./status";
import { createTitleMap } from "./titles";
import "./notePane.css";

/** A note read this recently is shown as it is; an older copy is read again on opening. */
const FRESH_MS = 3000;

let appLeaving = false;
onTeardown(() => {
  appLeaving = true;
});

/**
 * The editor pane of one note: title, tag and alias chips, the body in Live Preview or Source, the status
 * line and the conflict banner. It holds the note's autosave for as long as it is mounted.
 */
/** What a pane shown inside a tab group takes from its group. */
export interface PaneGroup {
  /** Whether this pane's group has the focus: only then it names the page and feeds the side pane. */
  focused: () => boolean;
  /** The group's own mode; undefined follows the account's default. */
  mode: () => "live" | "source" | undefined;
  setMode: (mode: "live" | "source") => void;
  /** Opens a note from a mention or link in this group, as `how` asks. */
  open: (noteId: string, how: OpenHow, target?: string) => void;
}

export function NotePane(props: { note: Note; focusTitle?: boolean; group?: PaneGroup }) {
  const registry = noteRegistry();
  const noteId = props.note.id;
  const given = newestNote(props.note);
  const handle = registry.acquire(noteId, {
    note: given,
    fetchLatest: () => fetchLatestNote(noteId),
  });
  const autosave = handle.autosave;
  // A handle another pane holds may have saved past the copy this pane was given.
  const held = autosave.snapshot();
  const first: Note =
    held.version > given.version ? { ...given, ...held.lastSaved, version: held.version } : given;
  const [snap, setSnap] = createSignal<AutosaveSnapshot>(autosave.snapshot());
  const [shown, setShown] = createSignal<Note>(first);
  const [titleDraft, setTitleDraft] = createSignal<string | undefined>();
  const [titleError, setTitleError] = createSignal<string | undefined>();
  const [notice, setNotice] = createSignal<string | undefined>(
    handle.restored ? RESTORED_TEXT : undefined,
  );
  const [revision, setRevision] = createSignal(0);
  const [health, setHealth] = createSignal<StoreHealth>(unsavedStore.health(noteId));
  const [countsBody, setCountsBody] = createSignal("");
  const [loadError, setLoadError] = createSignal<string | undefined>();
  const [cursorLine, setCursorLine] = createSignal(0);
  const settings = useSettings();
  const editorSettings = createMemo(() =>
    noteEditorSettingsOf(settingAt(settings(), "notes.editor")),
  );
  // Follows the livePreview setting until the toggle is used in this pane.
  const [chosenMode, setChosenMode] = createSignal<"live" | "source" | undefined>();
  const mode = () =>
    props.group?.mode() ?? chosenMode() ?? (editorSettings().livePreview ? "live" : "source");
  const focused = () => props.group?.focused() ?? true;
  const navigate = useNavigate();
  const location = useLocation();
  const target = () => {
    const hash = location.hash.replace(/^#/, "");
    if (hash === "") return undefined;
    try {
      return decodeURIComponent(hash);
    } catch {
      return undefined;
    }
  };
  const tree = createAsync(() => noteTree());
  const treeNotes = () => tree()?.notes ?? [];

  const body = () => snap().unsaved.body ?? shown().body;
  const title = () => titleDraft() ?? snap().unsaved.title ?? shown().title;
  const tags = () => snap().unsaved.tags ?? shown().tags;
  const aliases = () => snap().unsaved.aliases ?? shown().aliases;
  /** A tag's colour as the note last saved it, else as lately seen in the tag lists. */
  const tagColor = (name: string): string | null => {
    const n = shown();
    const at = n.tags.indexOf(name);
    return (at >= 0 ? n.tagColors[at] : undefined) ?? seenTagColor(name) ?? null;
  };
  const initialBody = body();
  setCountsBody(initialBody);
  const titleMap = createTitleMap(treeNotes, countsBody, resolver);
  const host: NoteEditorHost = {
    titles: titleMap,
    notice: setNotice,
    openMention: (id, how, target, state) =>
      state === "trashed"
        ? navigate("/notes/trash")
        : props.group
          ? props.group.open(id, how, target)
          : navigate(`/notes/${id}${target ? "#" + encodeURIComponent(target) : ""}`),
    openPath: (path, how) => {
      const id = /^\/notes\/([^/#?]+)$/.exec(path)?.[1];
      if (props.group && id && id !== "trash" && id !== "tags" && id !== "graph")
        props.group.open(decodeURIComponent(id), how);
      else navigate(path);
    },
    fileUrl: fileAddress,
  };
  const completion: MentionSources = {
    notes: () =>
      treeNotes().map((n) => ({
        id: n.id,
        title: n.title,
        aliases: n.aliases,
        updatedAt: n.updatedAt,
        live: true,
      })),
    headings: (id) => noteOutline(id),
    blocks: (id) => noteBlocks(id),
  };

  let countsTimer: ReturnType<typeof setTimeout> | undefined;
  const followCounts = (text: string) => {
    clearTimeout(countsTimer);
    countsTimer = setTimeout(() => setCountsBody(text), 300);
  };

  onCleanup(autosave.subscribe(setSnap));
  onCleanup(
    handle.onSaved((n) => {
      setShown(n);
      // A title changed elsewhere (the explorer, another tab) replaces the typed one once saved.
      const draft = titleDraft();
      if (draft !== undefined && draft.trim() !== n.title && snap().unsaved.title === undefined)
        setTitleDraft(undefined);
    }),
  );
  onCleanup(handle.onReload(() => setRevision((r) => r + 1)));
  onCleanup(
    handle.onTitleConflict((message) => {
      setTitleDraft(undefined);
      setTitleError(message);
    }),
  );
  onCleanup(unsavedStore.onHealth((id, h) => id === noteId && setHealth(h)));
  // The document is named after the note; an empty title reads as "Untitled".
  createEffect(() => {
    if (focused()) setPageTitle(title().trim() === "" ? "Untitled" : title().trim());
  });
  onCleanup(() => focused() && setPageTitle(undefined));

  // A refetched note (another tab's save, a rename) is merged into what is on screen.
  createEffect(
    on(
      () => props.note,
      (n) => handle.receive(newestNote(n)),
      { defer: true },
    ),
  );

  let detachEditor: (() => void) | undefined;
  let titleInput: HTMLTextAreaElement | undefined;
  let editorView: EditorView | undefined;
  const onView = (view: EditorView | undefined) => {
    editorView = view;
    detachEditor?.();
    detachEditor = view ? handle.attachEditor(editorTarget(view)) : undefined;
  };

  // Chips read the title map when drawn; a reconfigure redraws them once new titles arrive.
  createEffect(
    on(titleMap, () => editorView && setNoteEditorSettings(editorView, editorSettings()), {
      defer: true,
    }),
  );

  const hide = () => {
    autosave.flushOnHide();
    unsavedStore.flush();
  };
  // A tab coming back reads the note again, so another tab's or device's save shows unasked.
  let rereading = false;
  const reread = () => {
    if (rereading) return;
    rereading = true;
    rereadNote(noteId)
      .then((n) => {
        if (!n.deletedAt) handle.receive(n);
      })
      .catch(() => {})
      .finally(() => {
        rereading = false;
      });
  };
  const onVisibility = () => {
    if (document.visibilityState === "hidden") hide();
    else reread();
  };
  const onBeforeUnload = (e: BeforeUnloadEvent) => {
    hide();
    const st = autosave.snapshot().status;
    if (!appLeaving && (st === "error" || st === "conflict" || st === "merging")) {
      e.preventDefault();
      e.returnValue = "";
    }
  };

  const focusEditor = () => editorView?.focus();
  const toggleMode = () => {
    const next = mode() === "live" ? "source" : "live";
    if (props.group) props.group.setMode(next);
    else setChosenMode(next);
  };
  const reveal = (line: number) => {
    const view = editorView;
    if (!view) return;
    const at = view.state.doc.line(Math.max(1, Math.min(line + 1, view.state.doc.lines))).from;
    view.dispatch({
      selection: { anchor: at },
      effects: EditorView.scrollIntoView(at, { y: "start", yMargin: 24 }),
    });
    view.focus();
  };

  // The focused group's pane feeds the side pane and the workspace commands.
  createEffect(() => {
    if (!focused()) return;
    onCleanup(
      publishActiveNote({
        noteId,
        title,
        titleError,
        setTitle: (value) => onTitle(value),
        tags,
        tagColor,
        setTags: (next) => autosave.edit({ tags: next }),
        aliases,
        setAliases: (next) => autosave.edit({ aliases: next }),
        body,
        cursorLine,
        reveal,
        focusEditor,
        focusTitle: () => titleInput?.focus(),
        openFind: () => editorView && openSearchPanel(editorView),
        copyBlockLink: () => editorView && void copyBlockLink(editorView, noteId),
        toggleMode,
        counts: () => countsText(countsBody(), undefined, titleMap()),
        status: () => ({ kind: snap().status, text: statusText(snap()) }),
      }),
    );
  });
  onMount(() => {
    window.addEventListener("pagehide", hide);
    document.addEventListener("visibilitychange", onVisibility);
    window.addEventListener("focus", reread);
    // A copy kept from an earlier visit (Back, Forward) may predate other tabs' saves.
    if (ageOf(props.note) > FRESH_MS) reread();
    window.addEventListener("beforeunload", onBeforeUnload);
    if (props.focusTitle) {
      titleInput?.focus();
      titleInput?.select();
    }
  });

  onCleanup(() => {
    window.removeEventListener("pagehide", hide);
    document.removeEventListener("visibilitychange", onVisibility);
    window.removeEventListener("focus", reread);
    window.removeEventListener("beforeunload", onBeforeUnload);
    clearTimeout(countsTimer);
    detachEditor?.();
    unsavedStore.flush();
    // Released after the current update, so a pane taking the note over in the same update
    // (editing moving to another group) acquires first and the autosave never closes.
    queueMicrotask(() => void handle.release());
  });

  const onTitle = (value: string) => {
    setTitleDraft(value);
    setTitleError(undefined);
    if (value.trim() !== "") autosave.edit({ title: value.trim() });
  };

  const loadLatest = async () => {
    setLoadError(undefined);
    try {
      const latest = await fetchLatestNote(noteId);
      handle.reload(latest);
      setTitleDraft(undefined);
    } catch (e) {
      setLoadError(`Could not load the latest version: ${displayMessage(e)}`);
    }
  };

  return (
    <article class="note-pane" aria-label="Note">
      <Show when={snap().status === "conflict"}>
        <div class="note-conflict" role="alert">
          <p>{CONFLICT_TEXT}</p>
          <div class="note-conflict-actions">
            <button type="button" class="button" onClick={() => void loadLatest()}>
              Load latest (discard my changes)
            </button>
            <button type="button" class="button primary" onClick={() => void autosave.overwrite()}>
              Overwrite with mine
            </button>
          </div>
          <Show when={loadError()}>
            <p class="field-error">{loadError()}</p>
          </Show>
        </div>
      </Show>
      <Show when={notice()}>
        <p class="note-notice" role="status">
          {notice()}
          <button type="button" class="link-button" onClick={() => setNotice(undefined)}>
            Dismiss
          </button>
        </p>
      </Show>
      {/* A text area so that a long title wraps; it stays one line of text. */}
      <textarea
        ref={titleInput}
        class="note-title"
        rows={1}
        aria-label="Title"
        placeholder="Untitled"
        value={title()}
        aria-invalid={titleError() ? "true" : undefined}
        onInput={(e) => onTitle(singleLine(e.currentTarget))}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            (document.querySelector(".note-pane .cm-content") as HTMLElement | null)?.focus();
          }
        }}
      />
      <Show when={titleError()}>
        <p class="field-error" role="alert">
          {titleError()}
        </p>
      </Show>
      <Show when={tags().length > 0 || aliases().length > 0}>
        <div class="note-header-chips">
          <NoteChips
            kind="tag"
            chips={tags()}
            color={tagColor}
            onPick={() => sidePane.editChips("tags")}
          />
          <NoteChips kind="alias" chips={aliases()} onPick={() => sidePane.editChips("aliases")} />
        </div>
      </Show>
      <div class="note-mode">
        <button
          type="button"
          class="note-mode-toggle note-pane-toggle"
          aria-pressed={sidePane.state().open}
          aria-label="Toggle side pane"
          title="Toggle side pane"
          onClick={() => sidePane.toggle()}
        >
          <PanelRight size={16} aria-hidden="true" />
        </button>
        <button
          type="button"
          class="note-mode-toggle"
          title={mode() === "live" ? "Show the markdown source" : "Show Live Preview"}
          onClick={toggleMode}
        >
          {mode() === "live" ? "Source" : "Live Preview"}
        </button>
      </div>
      <div
        class="note-editor-host"
        ref={useCommandRegion("notes.editor", () => ({
          view: editorView,
          noteId,
          notice: setNotice,
        }))}
      >
        <SourceEditor
          label="Note text"
          docKey={noteId}
          text={body()}
          revision={revision()}
          livePreview={mode() === "live"}
          settings={editorSettings()}
          host={host}
          completion={completion}
          target={target()}
          onView={onView}
          onCursor={setCursorLine}
          onComposing={(c) => autosave.setComposing(c)}
          onInput={(text) => {
            autosave.edit({ body: text });
            followCounts(text);
          }}
        />
      </div>
      <footer class="note-status" aria-live="polite">
        <span class="note-save-status" data-status={snap().status}>
          {statusText(snap())}
        </span>
        <Show when={storageText(health(), Object.keys(snap().unsaved).length > 0)}>
          <span class="note-storage-warning">
            {storageText(health(), Object.keys(snap().unsaved).length > 0)}
          </span>
        </Show>
        <span class="note-counts">{countsText(countsBody(), undefined, titleMap())}</span>
      </footer>
    </article>
  );
}
