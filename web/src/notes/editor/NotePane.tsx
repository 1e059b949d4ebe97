import type { EditorView } from "@codemirror/view";
import {
  For,
  Show,
  createEffect,
  createMemo,
  createSignal,
  on,
  onCleanup,
  onMount,
} from "solid-js";
import { displayMessage } from "../../lib/core/api/errors";
import { onTeardown } from "../../lib/core/auth/leavePage";
import { settingAt, useSettings } from "../../lib/core/prefs/preferences";
import { fetchLatestNote, noteRegistry, unsavedStore } from "../data";
import type { AutosaveSnapshot } from "../saving/autosave";
import type { StoreHealth } from "../saving/unsavedStore";
import type { Note } from "../types";
import {
  SourceEditor,
  defaultEditorOptions,
  editorTarget,
  type EditorOptions,
} from "./SourceEditor";
import { CONFLICT_TEXT, RESTORED_TEXT, countsText, statusText, storageText } from "./status";

let appLeaving = false;
onTeardown(() => {
  appLeaving = true;
});

function editorOptionsOf(settings: Record<string, unknown>): EditorOptions {
  const at = (path: string) => settingAt(settings, `notes.editor.${path}`);
  const flag = (path: string, fallback: boolean) =>
    typeof at(path) === "boolean" ? (at(path) as boolean) : fallback;
  const size = at("indent.tabSize");
  return {
    lineWrapping: flag("lineWrapping", defaultEditorOptions.lineWrapping),
    showLineNumbers: flag("showLineNumbers", defaultEditorOptions.showLineNumbers),
    highlightActiveLine: flag("highlightActiveLine", defaultEditorOptions.highlightActiveLine),
    spellcheck: flag("spellcheck", defaultEditorOptions.spellcheck),
    useTabs: flag("indent.useTabs", defaultEditorOptions.useTabs),
    tabSize:
      typeof size === "number" && Number.isInteger(size) && size >= 1 && size <= 8
        ? size
        : defaultEditorOptions.tabSize,
  };
}

/**
 * The editor pane of one note: title, tag and alias chips, the body in Source mode, the status
 * line and the conflict banner. It holds the note's autosave for as long as it is mounted.
 */
export function NotePane(props: { note: Note; focusTitle?: boolean }) {
  const registry = noteRegistry();
  const noteId = props.note.id;
  const handle = registry.acquire(noteId, {
    note: props.note,
    fetchLatest: () => fetchLatestNote(noteId),
  });
  const autosave = handle.autosave;
  const [snap, setSnap] = createSignal<AutosaveSnapshot>(autosave.snapshot());
  const [shown, setShown] = createSignal<Note>(props.note);
  const [titleDraft, setTitleDraft] = createSignal<string | undefined>();
  const [titleError, setTitleError] = createSignal<string | undefined>();
  const [notice, setNotice] = createSignal<string | undefined>(
    handle.restored ? RESTORED_TEXT : undefined,
  );
  const [revision, setRevision] = createSignal(0);
  const [health, setHealth] = createSignal<StoreHealth>(unsavedStore.health(noteId));
  const [countsBody, setCountsBody] = createSignal("");
  const [loadError, setLoadError] = createSignal<string | undefined>();
  const settings = useSettings();
  const options = createMemo(() => editorOptionsOf(settings()));

  const body = () => snap().unsaved.body ?? shown().body;
  const title = () => titleDraft() ?? snap().unsaved.title ?? shown().title;
  const tags = () => snap().unsaved.tags ?? shown().tags;
  const aliases = () => snap().unsaved.aliases ?? shown().aliases;
  const initialBody = body();
  setCountsBody(initialBody);

  let countsTimer: ReturnType<typeof setTimeout> | undefined;
  const followCounts = (text: string) => {
    clearTimeout(countsTimer);
    countsTimer = setTimeout(() => setCountsBody(text), 300);
  };

  onCleanup(autosave.subscribe(setSnap));
  onCleanup(handle.onSaved((n) => setShown(n)));
  onCleanup(handle.onReload(() => setRevision((r) => r + 1)));
  onCleanup(
    handle.onTitleConflict((message) => {
      setTitleDraft(undefined);
      setTitleError(message);
    }),
  );
  onCleanup(unsavedStore.onHealth((id, h) => id === noteId && setHealth(h)));

  // A refetched note (another tab's save, a rename) is merged into what is on screen.
  createEffect(
    on(
      () => props.note,
      (n) => handle.receive(n),
      { defer: true },
    ),
  );

  let detachEditor: (() => void) | undefined;
  let titleInput: HTMLInputElement | undefined;
  const onView = (view: EditorView | undefined) => {
    detachEditor?.();
    detachEditor = view ? handle.attachEditor(editorTarget(view)) : undefined;
  };

  const hide = () => {
    autosave.flushOnHide();
    unsavedStore.flush();
  };
  const onVisibility = () => {
    if (document.visibilityState === "hidden") hide();
  };
  const onBeforeUnload = (e: BeforeUnloadEvent) => {
    hide();
    const st = autosave.snapshot().status;
    if (!appLeaving && (st === "error" || st === "conflict" || st === "merging")) {
      e.preventDefault();
      e.returnValue = "";
    }
  };

  onMount(() => {
    window.addEventListener("pagehide", hide);
    document.addEventListener("visibilitychange", onVisibility);
    window.addEventListener("beforeunload", onBeforeUnload);
    if (props.focusTitle) {
      titleInput?.focus();
      titleInput?.select();
    }
  });

  onCleanup(() => {
    window.removeEventListener("pagehide", hide);
    document.removeEventListener("visibilitychange", onVisibility);
    window.removeEventListener("beforeunload", onBeforeUnload);
    clearTimeout(countsTimer);
    detachEditor?.();
    unsavedStore.flush();
    void handle.release();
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
            <button type="button" onClick={() => void loadLatest()}>
              Load latest (discard my changes)
            </button>
            <button type="button" onClick={() => void autosave.overwrite()}>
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
      <input
        ref={titleInput}
        class="note-title"
        aria-label="Title"
        placeholder="Untitled"
        value={title()}
        aria-invalid={titleError() ? "true" : undefined}
        onInput={(e) => onTitle(e.currentTarget.value)}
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
        <ul class="note-chips" aria-label="Tags and aliases">
          <For each={tags()}>{(t) => <li class="note-chip note-tag">#{t}</li>}</For>
          <For each={aliases()}>{(a) => <li class="note-chip note-alias">{a}</li>}</For>
        </ul>
      </Show>
      <SourceEditor
        label="Note text"
        docKey={noteId}
        text={body()}
        revision={revision()}
        options={options()}
        onView={onView}
        onComposing={(c) => autosave.setComposing(c)}
        onInput={(text) => {
          autosave.edit({ body: text });
          followCounts(text);
        }}
      />
      <footer class="note-status" aria-live="polite">
        <span class="note-save-status" data-status={snap().status}>
          {statusText(snap())}
        </span>
        <Show when={storageText(health(), Object.keys(snap().unsaved).length > 0)}>
          <span class="note-storage-warning">
            {storageText(health(), Object.keys(snap().unsaved).length > 0)}
          </span>
        </Show>
        <span class="note-counts">{countsText(countsBody())}</span>
      </footer>
    </article>
  );
}
