import { useNavigate } from "@solidjs/router";
import {
  For,
  Match,
  Show,
  Switch,
  createEffect,
  createMemo,
  createSignal,
  on,
  onCleanup,
  onMount,
} from "solid-js";
import { ApiRequestError, displayMessage } from "../../lib/core/api/errors";
import { showToast } from "../../lib/core/shell/toasts";
import { createNote, noteSearch, noteTree } from "../data";
import { recentNotes, recentSearches, rememberSearch } from "../recent";
import type { NoteSummary, SearchHit } from "../types";
import { closeNotesDialog, notesDialog } from "./dialogState";
import { cleanSnippet } from "./snippetText";
import { sameTitle, snippetParts, switcherRows, type SwitcherRow } from "./switcherRows";

/**
 * The quick switcher and the note search dialog. Neither reads a query in a way that suspends:
 * a suspended read would take the dialog out of the page until the answer came, and its input
 * with the focus and what was typed so far.
 */

/** The notes of the tree, empty until it is read; read once while the dialog is open. */
function treeNotesOnce(): () => readonly NoteSummary[] {
  const [notes, setNotes] = createSignal<readonly NoteSummary[]>([]);
  noteTree()
    .then((t) => setNotes(t.notes))
    .catch(() => {});
  return notes;
}

function useListKeys(count: () => number, onEnter: (index: number, e: KeyboardEvent) => void) {
  const [active, setActive] = createSignal(0);
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setActive((i) => Math.min(i + 1, Math.max(count() - 1, 0)));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setActive((i) => Math.max(i - 1, 0));
    } else if (e.key === "Enter") {
      e.preventDefault();
      onEnter(active(), e);
    } else if (e.key === "Escape") {
      e.preventDefault();
      closeNotesDialog();
    }
  };
  return { active, setActive, onKeyDown };
}

/**
 * Puts the caret in the dialog's input as it opens, so typed text lands there at once. The input
 * may be made before it is in the page (the list it sits beside can still be loading), so the
 * focus waits for it to be connected.
 */
function focusOnOpen(el: HTMLInputElement): void {
  let tries = 0;
  const attempt = () => {
    if (el.isConnected) el.focus();
    if (document.activeElement !== el && tries++ < 30) requestAnimationFrame(attempt);
  };
  queueMicrotask(attempt);
}

/** Keeps the highlighted row in view as the arrows move it. */
function showActive(list: () => HTMLElement | undefined, active: () => number): void {
  createEffect(() => {
    const i = active();
    const row = list()?.querySelectorAll<HTMLElement>('[role="option"]')[i];
    row?.scrollIntoView?.({ block: "nearest" });
  });
}

function QuickSwitcher() {
  const navigate = useNavigate();
  const treeNotes = treeNotesOnce();
  const [q, setQ] = createSignal("");
  const [error, setError] = createSignal<string | undefined>();
  const recent = recentNotes();
  const rows = createMemo(() => switcherRows(treeNotes(), recent, q()));

  const open = (id: string) => {
    closeNotesDialog();
    // One note at a time for now: a new tab opens in the same place.
    navigate(`/notes/${id}`);
  };
  const create = async (title: string) => {
    setError(undefined);
    try {
      const note = await createNote({ folderId: null, title });
      open(note.id);
    } catch (e) {
      if (e instanceof ApiRequestError && e.code === "conflict") {
        const existing = treeNotes().find((n) => sameTitle(n.title, title));
        if (existing) {
          open(existing.id);
          showToast({
            region: "notifications",
            text: `A note titled “${title}” already exists, so it was opened.`,
          });
        } else setError(`A note titled “${title}” already exists.`);
        return;
      }
      setError(`Could not create note: ${displayMessage(e)}`);
    }
  };
  const choose = (row: SwitcherRow | undefined) => {
    if (!row) return;
    if (row.kind === "note") open(row.id);
    else void create(row.title);
  };
  const keys = useListKeys(
    () => rows().length,
    (i, e) => {
      if (e.shiftKey && q().trim() !== "") void create(q().trim());
      else choose(rows()[i]);
    },
  );

  const [switcherList, setSwitcherList] = createSignal<HTMLElement>();
  showActive(switcherList, keys.active);

  return (
    <div class="notes-dialog" role="dialog" aria-modal="true" aria-label="Quick switcher">
      <input
        ref={focusOnOpen}
        aria-label="Quick switcher"
        role="combobox"
        aria-expanded="true"
        aria-controls="quick-switcher-rows"
        aria-activedescendant={
          rows().length > 0 ? `quick-switcher-row-${keys.active()}` : undefined
        }
        placeholder="Find or create a note…"
        value={q()}
        onInput={(e) => {
          setQ(e.currentTarget.value);
          keys.setActive(0);
          setError(undefined);
        }}
        onKeyDown={keys.onKeyDown}
      />
      <Show when={error()}>
        <p class="field-error" role="alert">
          {error()}
        </p>
      </Show>
      <Show when={rows().length > 0} fallback={<p>No notes yet. Type a title to create one.</p>}>
        <ul role="listbox" aria-label="Notes" id="quick-switcher-rows" ref={setSwitcherList}>
          <For each={rows()}>
            {(row, i) => (
              <li
                id={`quick-switcher-row-${i()}`}
                role="option"
                aria-selected={keys.active() === i()}
                onMouseEnter={() => keys.setActive(i())}
                onClick={() => choose(row)}
              >
                <Switch>
                  <Match when={row.kind === "note" && row}>
                    {(n) => (
                      <>
                        {n().label}
                        <Show when={n().aliasOf}>
                          <span class="alias-of"> alias of {n().aliasOf}</span>
                        </Show>
                      </>
                    )}
                  </Match>
                  <Match when={row.kind === "create" && row}>
                    {(c) => <>Create “{c().title}”</>}
                  </Match>
                </Switch>
              </li>
            )}
          </For>
        </ul>
      </Show>
      <footer class="dialog-keys">
        ↑↓ move · Enter open · Mod+Enter new tab · Shift+Enter create “{q().trim() || "title"}” ·
        Esc close
      </footer>
    </div>
  );
}

function NoteSearch() {
  const navigate = useNavigate();
  const treeNotes = treeNotesOnce();
  const titles = createMemo(() => new Map(treeNotes().map((n) => [n.id.toLowerCase(), n.title])));
  const [q, setQ] = createSignal("");
  const [sent, setSent] = createSignal("");
  const [recent, setRecent] = createSignal(recentSearches());
  let timer: ReturnType<typeof setTimeout> | undefined;
  onCleanup(() => clearTimeout(timer));
  // The answer for one sent query; a failed search answers no hits.
  const [answer, setAnswer] = createSignal<{ q: string; hits: SearchHit[] }>();
  createEffect(() => {
    const asked = sent().trim();
    if (asked === "") return;
    const take = (hits: SearchHit[]) => {
      if (sent().trim() === asked) setAnswer({ q: asked, hits });
    };
    noteSearch(asked).then(take, () => take([]));
  });
  const safeHits = () => (answer()?.q === sent().trim() ? answer()?.hits : undefined);
  const waiting = () => q().trim() !== "" && (q() !== sent() || safeHits() === undefined);
  const openHit = (hit: SearchHit | undefined) => {
    if (!hit) return;
    rememberSearch(q());
    setRecent(recentSearches());
    closeNotesDialog();
    navigate(`/notes/${hit.id}`);
  };
  // Enter before the answer for what is typed arrives opens its first hit once it does.
  const [openWhenReady, setOpenWhenReady] = createSignal(false);
  const keys = useListKeys(
    () => (q().trim() === "" ? recent().length : (safeHits()?.length ?? 0)),
    (i) => {
      if (q().trim() === "") {
        const r = recent()[i];
        if (r !== undefined) {
          setQ(r);
          setSent(r);
        }
      } else if (waiting()) {
        clearTimeout(timer);
        setSent(q());
        setOpenWhenReady(true);
      } else openHit(safeHits()?.[i]);
    },
  );
  createEffect(() => {
    if (!openWhenReady() || waiting()) return;
    setOpenWhenReady(false);
    openHit(safeHits()?.[0]);
  });
  const [hitList, setHitList] = createSignal<HTMLElement>();
  showActive(hitList, keys.active);
  const hasList = () =>
    q().trim() === "" ? recent().length > 0 : !waiting() && (safeHits()?.length ?? 0) > 0;
  const listId = () => (q().trim() === "" ? "note-search-recent" : "note-search-hits");
  return (
    <div class="notes-dialog" role="dialog" aria-modal="true" aria-label="Search notes">
      <input
        ref={focusOnOpen}
        aria-label="Search notes"
        role="combobox"
        aria-expanded="true"
        aria-controls={listId()}
        aria-activedescendant={hasList() ? `${listId()}-${keys.active()}` : undefined}
        placeholder="Search note titles and text…"
        value={q()}
        onInput={(e) => {
          const v = e.currentTarget.value;
          setQ(v);
          keys.setActive(0);
          clearTimeout(timer);
          timer = setTimeout(() => setSent(v), 200);
        }}
        onKeyDown={keys.onKeyDown}
      />
      <Switch>
        <Match when={q().trim() === "" && recent().length === 0}>
          <p>Type to search every note. Add tag:name to filter by tag.</p>
        </Match>
        <Match when={q().trim() === ""}>
          <h2>Recent searches</h2>
          <ul role="listbox" aria-label="Recent searches" id="note-search-recent" ref={setHitList}>
            <For each={recent()}>
              {(r, i) => (
                <li
                  id={`note-search-recent-${i()}`}
                  role="option"
                  aria-selected={keys.active() === i()}
                  onClick={() => {
                    setQ(r);
                    setSent(r);
                  }}
                >
                  {r}
                </li>
              )}
            </For>
          </ul>
        </Match>
        <Match when={waiting()}>
          <p>Searching…</p>
        </Match>
        <Match when={(safeHits()?.length ?? 0) === 0}>
          <p>No notes match “{q().trim()}”.</p>
        </Match>
        <Match when={true}>
          <ul role="listbox" aria-label="Matching notes" id="note-search-hits" ref={setHitList}>
            <For each={safeHits()}>
              {(hit, i) => (
                <li
                  id={`note-search-hits-${i()}`}
                  role="option"
                  aria-selected={keys.active() === i()}
                  onClick={() => openHit(hit)}
                >
                  <strong>{hit.title.trim() === "" ? "Untitled" : hit.title}</strong>
                  <span class="search-snippet">
                    <For each={snippetParts(cleanSnippet(hit.snippet, (id) => titles().get(id)))}>
                      {(p) => (p.match ? <mark>{p.text}</mark> : <>{p.text}</>)}
                    </For>
                  </span>
                </li>
              )}
            </For>
          </ul>
        </Match>
      </Switch>
    </div>
  );
}

export function NotesDialogs() {
  const onKey = (e: KeyboardEvent) => {
    if (e.key === "Escape" && notesDialog()) closeNotesDialog();
  };
  onMount(() => window.addEventListener("keydown", onKey));
  onCleanup(() => window.removeEventListener("keydown", onKey));
  // Closing gives the focus back to where it was, unless opening a note moved it on.
  let before: HTMLElement | null = null;
  createEffect(
    on(
      () => notesDialog() !== undefined,
      (open) => {
        if (open) {
          before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
          return;
        }
        const back = before;
        before = null;
        requestAnimationFrame(() => {
          const lost = document.activeElement === null || document.activeElement === document.body;
          if (lost && back?.isConnected) back.focus();
        });
      },
      { defer: true },
    ),
  );
  return (
    <Show when={notesDialog()}>
      <div
        class="notes-dialog-backdrop"
        onClick={(e) => e.target === e.currentTarget && closeNotesDialog()}
      >
        <Switch>
          <Match when={notesDialog() === "switcher"}>
            <QuickSwitcher />
          </Match>
          <Match when={notesDialog() === "search"}>
            <NoteSearch />
          </Match>
        </Switch>
      </div>
    </Show>
  );
}
