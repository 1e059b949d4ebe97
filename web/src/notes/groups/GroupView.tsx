import { createAsync, useNavigate } from "@solidjs/router";
import X from "lucide-solid/icons/x";
import Pin from "lucide-solid/icons/pin";
import { For, Show, createMemo, createSignal, onCleanup } from "solid-js";
import { MarkdownPreview } from "../../markdown/Preview";
import { NotePane } from "../editor/NotePane";
import { fileAddress } from "../editor/fileAddress";
import { NoteNotFound } from "../NoteNotFound";
import { fetchLatestNote, newestNote, noteById, noteRegistry, noteTree } from "../data";
import { newNote } from "../explorer/actions";
import { isReadOnlyIn } from "../tabs/editing";
import { dropIndex, dropZone, type DropZone } from "../tabs/geometry";
import {
  activateTab,
  closeGroup,
  closeTab,
  dropOnEdge,
  focusGroup,
  insertNote,
  moveTab,
  setMode,
  splitGroup,
  togglePin,
  toggleStacked,
} from "../tabs/layout";
import { applyLayout, tabsLayout } from "../tabs/store";
import { cycleGroup } from "../tabs/layout";
import { findGroup, groupsOf } from "../tabs/tree";
import type { Note } from "../types";
import { openIn } from "./actions";
import { TAB_DRAG_TYPE, carriesNote, dragging, droppedItem, setDragging } from "./drag";
import { GroupMenu, TabMenu } from "./menus";

const READ_ONLY_TEXT = "This note is also open in the focused group, so it is read-only here.";

/** Note titles from the tree, "Untitled" for an empty one. */
export function useTitles(): (noteId: string) => string {
  const tree = createAsync(() => noteTree());
  const titles = createMemo(() => new Map((tree()?.notes ?? []).map((n) => [n.id, n.title])));
  return (id) => {
    const t = titles().get(id)?.trim();
    return t ? t : "Untitled";
  };
}

/** One tab group: its tab bar, and its active note editable or, when edited elsewhere, read-only. */
export function GroupView(props: { id: string; narrow?: boolean }) {
  const group = createMemo(() => findGroup(tabsLayout(), props.id));
  const focused = () => tabsLayout().focused === props.id;
  const several = () => groupsOf(tabsLayout().root).length > 1;
  const position = () => groupsOf(tabsLayout().root).findIndex((g) => g.id === props.id) + 1;
  const title = useTitles();
  const navigate = useNavigate();
  const [zone, setZone] = createSignal<DropZone | undefined>();
  let bar: HTMLUListElement | undefined;
  let body: HTMLDivElement | undefined;

  const barIndex = (x: number) =>
    dropIndex(
      [...(bar?.querySelectorAll<HTMLElement>(".group-tab") ?? [])].map((el) => {
        const r = el.getBoundingClientRect();
        return r.left + r.width / 2;
      }),
      x,
    );
  const onBarDrop = (e: DragEvent) => {
    const item = droppedItem(e);
    if (!item) return;
    e.preventDefault();
    e.stopPropagation();
    setDragging(undefined);
    const index = barIndex(e.clientX);
    if (item.kind === "tab")
      applyLayout(moveTab(tabsLayout(), item.tab.groupId, item.tab.noteId, props.id, index));
    else applyLayout(insertNote(tabsLayout(), props.id, item.noteId, index));
  };
  const onBodyDrop = (e: DragEvent) => {
    const item = droppedItem(e);
    const z = zone();
    setZone(undefined);
    setDragging(undefined);
    if (!item || !z) return;
    e.preventDefault();
    e.stopPropagation();
    const l = tabsLayout();
    const g = group();
    if (!g) return;
    if (item.kind === "tab") {
      const { groupId, noteId } = item.tab;
      if (z !== "center") applyLayout(dropOnEdge(l, groupId, noteId, props.id, z));
      else if (groupId === props.id) applyLayout(activateTab(l, props.id, noteId));
      else applyLayout(moveTab(l, groupId, noteId, props.id, g.tabs.length));
    } else if (z !== "center") applyLayout(splitGroup(l, props.id, z, item.noteId));
    else {
      const at = g.active ? g.tabs.indexOf(g.active) + 1 : g.tabs.length;
      applyLayout(insertNote(l, props.id, item.noteId, at));
    }
  };
  const onOverlayOver = (e: DragEvent) => {
    if (!carriesNote(e) || !body) return;
    e.preventDefault();
    const r = body.getBoundingClientRect();
    setZone(dropZone(r, e.clientX, e.clientY));
  };

  const onTabKey = (e: KeyboardEvent, noteId: string) => {
    const tabs = group()?.tabs ?? [];
    const at = tabs.indexOf(noteId);
    if (e.key === "Delete") {
      e.preventDefault();
      applyLayout(closeTab(tabsLayout(), props.id, noteId));
      requestAnimationFrame(() =>
        bar?.querySelector<HTMLElement>(".group-tab-button[aria-current]")?.focus(),
      );
    } else if (e.key === "ArrowRight" || e.key === "ArrowLeft") {
      e.preventDefault();
      const next = (at + (e.key === "ArrowRight" ? 1 : -1) + tabs.length) % tabs.length;
      bar?.querySelectorAll<HTMLElement>(".group-tab-button")[next]?.focus();
    }
  };

  return (
    <Show when={group()}>
      {(g) => (
        <section
          class="note-group"
          classList={{ focused: focused(), stacked: g().stacked }}
          aria-label={g().active ? title(g().active!) : "Empty group"}
          data-group={props.id}
          onFocusIn={() => !focused() && applyLayout(focusGroup(tabsLayout(), props.id))}
          onPointerDown={() => !focused() && applyLayout(focusGroup(tabsLayout(), props.id))}
        >
          <div class="group-bar">
            <ul
              class="group-tabs"
              ref={bar}
              aria-label="Tabs"
              onDragOver={(e) => carriesNote(e) && e.preventDefault()}
              onDrop={onBarDrop}
            >
              <For each={g().tabs}>
                {(noteId) => (
                  <li
                    class="group-tab"
                    classList={{ active: g().active === noteId }}
                    draggable="true"
                    onDragStart={(e) => {
                      const tab = { groupId: props.id, noteId };
                      e.dataTransfer?.setData(TAB_DRAG_TYPE, JSON.stringify(tab));
                      e.dataTransfer?.setData("text/plain", noteId);
                      setDragging({ kind: "tab", tab });
                    }}
                    onDragEnd={() => setDragging(undefined)}
                    onAuxClick={(e) => {
                      if (e.button === 1) {
                        e.preventDefault();
                        applyLayout(closeTab(tabsLayout(), props.id, noteId));
                      }
                    }}
                  >
                    <button
                      type="button"
                      class="group-tab-button"
                      aria-current={g().active === noteId ? "page" : undefined}
                      onClick={() => applyLayout(activateTab(tabsLayout(), props.id, noteId))}
                      onKeyDown={(e) => onTabKey(e, noteId)}
                    >
                      <Show when={g().pinned.includes(noteId)}>
                        <Pin size={12} aria-label="Pinned" />
                      </Show>
                      <span class="group-tab-title">{title(noteId)}</span>
                    </button>
                    <TabMenu
                      groupId={props.id}
                      noteId={noteId}
                      title={title(noteId)}
                      pinned={g().pinned.includes(noteId)}
                      several={several()}
                    />
                    <button
                      type="button"
                      class="group-tab-close"
                      aria-label={`Close ${title(noteId)}`}
                      title="Close"
                      onClick={() => applyLayout(closeTab(tabsLayout(), props.id, noteId))}
                    >
                      <X size={12} aria-hidden="true" />
                    </button>
                  </li>
                )}
              </For>
            </ul>
            <Show when={props.narrow && several()}>
              <button
                type="button"
                class="button small group-position"
                aria-label={`Group ${position()} of ${groupsOf(tabsLayout().root).length}. Show the next group`}
                onClick={() => applyLayout(cycleGroup(tabsLayout(), 1))}
              >
                {position()}/{groupsOf(tabsLayout().root).length}
              </button>
            </Show>
            <GroupMenu
              groupId={props.id}
              stacked={g().stacked}
              onStack={() => applyLayout(toggleStacked(tabsLayout(), props.id))}
              onSplit={(edge) => applyLayout(splitGroup(tabsLayout(), props.id, edge))}
              onClose={() => applyLayout(closeGroup(tabsLayout(), props.id))}
            />
          </div>
          <div class="group-body" ref={body}>
            <Show
              when={g().active}
              keyed
              fallback={
                <Show
                  when={!several() && g().tabs.length === 0}
                  fallback={<p class="notes-empty-group">Empty group</p>}
                >
                  <div class="notes-empty">
                    <h1>No note open.</h1>
                    <p>Pick a note from the tree, or create one with the New note button.</p>
                    <button
                      type="button"
                      class="button primary"
                      onClick={() => void newNote(navigate, null)}
                    >
                      New note
                    </button>
                  </div>
                </Show>
              }
            >
              {(noteId) => <NoteSlot groupId={props.id} noteId={noteId} />}
            </Show>
            <Show when={dragging()}>
              <div
                class="group-drop-overlay"
                data-zone={zone() ?? ""}
                onDragOver={onOverlayOver}
                onDragLeave={() => setZone(undefined)}
                onDrop={onBodyDrop}
              >
                <div class="group-drop-zone" aria-hidden="true" />
              </div>
            </Show>
          </div>
        </section>
      )}
    </Show>
  );
}

/** The group's active note: the editor where it is edited, else the read-only copy. */
function NoteSlot(props: { groupId: string; noteId: string }) {
  const note = createAsync(() => noteById(props.noteId));
  const readOnly = () => isReadOnlyIn(tabsLayout(), props.groupId);
  const group = () => findGroup(tabsLayout(), props.groupId);
  return (
    <Show when={note()} fallback={<NoteNotFound />}>
      {(n) => (
        <Show when={!readOnly()} fallback={<ReadOnlyCopy note={n()} groupId={props.groupId} />}>
          <NotePane
            note={n()}
            group={{
              focused: () => tabsLayout().focused === props.groupId,
              mode: () => group()?.mode,
              setMode: (m) => applyLayout(setMode(tabsLayout(), props.groupId, m)),
              open: (id, how, heading) => openIn(props.groupId, id, how, heading),
            }}
          />
        </Show>
      )}
    </Show>
  );
}

/**
 * A note edited in another group, shown rendered. It holds the note's handle too, so the
 * autosave stays open while editing moves between groups, and it follows the typing.
 */
function ReadOnlyCopy(props: { note: Note; groupId: string }) {
  const handle = noteRegistry().acquire(props.note.id, {
    note: newestNote(props.note),
    fetchLatest: () => fetchLatestNote(props.note.id),
  });
  const held = handle.autosave.snapshot();
  const [text, setText] = createSignal(held.unsaved.body ?? held.lastSaved.body ?? props.note.body);
  onCleanup(
    handle.autosave.subscribe((s) =>
      setText(s.unsaved.body ?? s.lastSaved.body ?? newestNote(props.note).body),
    ),
  );
  onCleanup(() => queueMicrotask(() => void handle.release()));
  return (
    <article class="note-read-only">
      <div class="note-read-only-bar" role="status">
        <p>{READ_ONLY_TEXT}</p>
        <button
          type="button"
          class="button small"
          onClick={() => applyLayout(focusGroup(tabsLayout(), props.groupId))}
        >
          Edit here
        </button>
      </div>
      <h1 class="note-read-only-title">{props.note.title.trim() || "Untitled"}</h1>
      <MarkdownPreview
        source={text()}
        fileUrl={fileAddress}
        openLink={(path, how) => {
          const id = /^\/notes\/([^/#?]+)/.exec(path)?.[1];
          if (id) openIn(props.groupId, decodeURIComponent(id), how);
        }}
      />
    </article>
  );
}
