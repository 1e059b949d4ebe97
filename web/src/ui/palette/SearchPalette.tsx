import { useNavigate } from "@solidjs/router";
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
import {
  openSearchEvent,
  paletteCommands,
  platform,
  pushLayer,
  registerScope,
  shortcutText,
  useCommandRegion,
  type PaletteCommand,
} from "../../lib/core/commands";
import { revalidate } from "../../lib/core/cache";
import { useVisibleApps } from "../../lib/core/prefs/preferences";
import { hitDestination } from "../../search/kinds";
import { searchAll, keys as searchKeys } from "../../search/data";
import { hasSnippetText } from "../../search/snippet";
import { Snippet } from "../../search/Snippet";
import type { SearchHit } from "../../search/types";
import { NavIcon } from "../Icon";
import { keptHighlight, paletteMode, paletteSections, type PaletteRow } from "./sections";
import { paletteMoveKey } from "./keys";
import "./palette.css";

const DEBOUNCE_MS = 120;

registerScope({ id: "palette", title: "Search", kind: "module" });
registerScope({ id: "palette.input", title: "Search box", kind: "region", text: true });

/** Opens the search palette; the text ">" opens it in command mode. */
export function openSearch(text?: string): void {
  window.dispatchEvent(new CustomEvent(openSearchEvent, { detail: { text } }));
}

/**
 * The search palette: apps, commands and the service's hits in one list. Mounted once in the
 * application layout; opened by the open-search event.
 */
export function SearchPalette() {
  const navigate = useNavigate();
  const apps = useVisibleApps();
  let dialog!: HTMLDialogElement;
  let input!: HTMLInputElement;
  const [open, setOpen] = createSignal(false);
  const [text, setText] = createSignal("");
  const [debounced, setDebounced] = createSignal("");
  const [hits, setHits] = createSignal<SearchHit[]>([]);
  const [hitsFor, setHitsFor] = createSignal("");
  const [searching, setSearching] = createSignal(false);
  const [commands, setCommands] = createSignal<PaletteCommand[]>([]);
  const [active, setActive] = createSignal(0);
  let movedByUser = false;
  let returnFocus: Element | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let leaveLayer: (() => void) | undefined;
  let searchSerial = 0;

  const show = (initial = "") => {
    if (open()) {
      setText(initial);
      scheduleSearch(initial);
      input.focus();
      return;
    }
    returnFocus = document.activeElement;
    // The commands are those of the focus from before the palette opened.
    setCommands(paletteCommands(returnFocus));
    setText(initial);
    setDebounced("");
    setHits([]);
    setHitsFor("");
    setActive(0);
    movedByUser = false;
    // Nothing marks search results stale when records change elsewhere: ask again each time.
    void revalidate([searchKeys.all]);
    setOpen(true);
    dialog.showModal();
    leaveLayer = pushLayer(dialog, "palette", () => ({}));
    scheduleSearch(initial);
    input.focus();
  };

  const close = () => {
    if (!open()) return;
    clearTimeout(timer);
    searchSerial++;
    leaveLayer?.();
    leaveLayer = undefined;
    setOpen(false);
    if (dialog.open) dialog.close();
    const back = returnFocus as HTMLElement | null;
    returnFocus = null;
    if (back?.isConnected) back.focus?.();
  };

  const scheduleSearch = (value: string) => {
    clearTimeout(timer);
    if (paletteMode(value).commands || value.trim() === "") {
      searchSerial++;
      setDebounced("");
      setSearching(false);
      return;
    }
    timer = setTimeout(() => setDebounced(value), DEBOUNCE_MS);
  };

  createEffect(
    on(debounced, (q) => {
      if (q.trim() === "") return;
      const serial = ++searchSerial;
      setSearching(true);
      searchAll(q).then(
        (result) => {
          if (serial !== searchSerial) return;
          setHits(result);
          setHitsFor(q);
          setSearching(false);
        },
        () => {
          // The last good hits stay on screen.
          if (serial === searchSerial) setSearching(false);
        },
      );
    }),
  );

  const commandItems = createMemo(() =>
    commands().map((c) => ({
      id: c.id,
      title: c.title,
      category: c.category,
      icon: c.icon,
      keywords: c.keywords,
      shortcut: c.keys[0] ? shortcutText(c.keys[0], platform) : undefined,
    })),
  );
  const sections = createMemo(() =>
    paletteSections({
      text: text(),
      apps: apps(),
      commands: commandItems(),
      hits: debounced().trim() !== "" && hitsFor() !== "" ? hits() : [],
      debouncedText: debounced(),
    }),
  );
  const rows = createMemo(() => sections().flatMap((s) => s.rows));

  // Late hits keep the highlight on the row the user moved to.
  let activeKey: string | undefined;
  createEffect(
    on(rows, (list) => {
      setActive(keptHighlight(activeKey, movedByUser, list));
      activeKey = list[active()]?.key;
    }),
  );
  const move = (by: number) => {
    const n = rows().length;
    if (!n) return;
    movedByUser = true;
    const next = (active() + by + n) % n;
    setActive(next);
    activeKey = rows()[next]?.key;
    document.getElementById(optionId(next))?.scrollIntoView({ block: "nearest" });
  };

  const pick = (row: PaletteRow | undefined) => {
    if (!row) return;
    close();
    if (row.type === "app") navigate(row.app.link);
    else if (row.type === "hit") {
      const to = hitDestination(row.hit);
      if (to) navigate(to);
    } else
      commands()
        .find((c) => c.id === row.command.id)
        ?.run();
  };

  const onKeyDown = (e: KeyboardEvent) => {
    const step = paletteMoveKey(e);
    if (step) {
      e.preventDefault();
      e.stopPropagation();
      move(step);
    } else if (e.key === "Enter" && !e.isComposing) {
      e.preventDefault();
      pick(rows()[active()]);
    }
  };

  onMount(() => {
    const onOpen = (e: Event) => show((e as CustomEvent<{ text?: string }>).detail?.text ?? "");
    window.addEventListener(openSearchEvent, onOpen);
    onCleanup(() => window.removeEventListener(openSearchEvent, onOpen));
  });
  onCleanup(() => {
    clearTimeout(timer);
    leaveLayer?.();
  });

  const status = () => {
    if (searching()) return "Searching…";
    const q = debounced().trim();
    if (q !== "" && hitsFor() === debounced() && rows().length === 0)
      return `No results for “${q}”.`;
    return "";
  };
  const announcement = () => {
    if (!open() || searching()) return "";
    const none = status();
    if (none) return none;
    if (text().trim() === "") return "";
    const n = rows().length;
    return n === 1 ? "1 result." : `${n} results.`;
  };
  const optionId = (i: number) => `palette-option-${i}`;

  return (
    <dialog
      ref={dialog}
      class="palette"
      aria-label="Search"
      onCancel={(e) => {
        e.preventDefault();
        close();
      }}
      onClick={(e) => {
        if (e.target === dialog) close();
      }}
    >
      <Show when={open()}>
        <div class="palette-field">
          <NavIcon name="search" size={18} />
          <input
            ref={(el) => {
              input = el;
              useCommandRegion("palette.input")(el);
            }}
            type="text"
            role="combobox"
            aria-expanded="true"
            aria-controls="palette-list"
            aria-autocomplete="list"
            aria-activedescendant={rows().length ? optionId(active()) : undefined}
            aria-label="Search"
            placeholder="Search apps, projects, cards, notes, goals…"
            autocomplete="off"
            spellcheck={false}
            value={text()}
            onInput={(e) => {
              const v = e.currentTarget.value;
              setText(v);
              movedByUser = false;
              activeKey = undefined;
              scheduleSearch(v);
            }}
            onKeyDown={onKeyDown}
          />
        </div>
        <div id="palette-list" class="palette-list" role="listbox" aria-label="Results">
          <For each={sections()}>
            {(section) => (
              <div role="group" aria-labelledby={`palette-section-${section.id}`}>
                <div
                  class="palette-section"
                  id={`palette-section-${section.id}`}
                  role="presentation"
                >
                  {section.title}
                </div>
                <For each={section.rows}>
                  {(row) => {
                    const i = rows().indexOf(row);
                    return (
                      <div
                        id={optionId(i)}
                        role="option"
                        class="palette-row"
                        aria-selected={active() === i}
                        onMouseMove={() => {
                          if (active() !== i) {
                            movedByUser = true;
                            setActive(i);
                            activeKey = row.key;
                          }
                        }}
                        onMouseDown={(e) => e.preventDefault()}
                        onClick={() => pick(row)}
                      >
                        <span class="palette-icon">
                          <NavIcon name={row.icon} size={18} />
                        </span>
                        <span class="palette-text">
                          <span class="palette-title">
                            {row.title}
                            <Show when={row.type === "hit" && row.badge}>
                              {(badge) => <span class="palette-badge">{badge()}</span>}
                            </Show>
                          </span>
                          <Show when={row.subtitle}>
                            <span class="palette-subtitle">{row.subtitle}</span>
                          </Show>
                          <Show
                            when={
                              row.type === "hit" &&
                              hasSnippetText(row.hit.snippet) &&
                              row.hit.snippet
                            }
                          >
                            {(s) => <Snippet class="palette-snippet" text={s()} />}
                          </Show>
                        </span>
                        <span class="palette-label">{row.label}</span>
                      </div>
                    );
                  }}
                </For>
              </div>
            )}
          </For>
        </div>
        <Show when={status()}>
          <p class="palette-status">{status()}</p>
        </Show>
        <footer class="palette-footer" aria-hidden="true">
          <span>
            <kbd>↑</kbd> <kbd>↓</kbd> move
          </span>
          <span>
            <kbd>↵</kbd> open
          </span>
          <span>
            <kbd>esc</kbd> close
          </span>
        </footer>
      </Show>
      <p class="sr-only" role="status" aria-live="polite">
        {announcement()}
      </p>
    </dialog>
  );
}
