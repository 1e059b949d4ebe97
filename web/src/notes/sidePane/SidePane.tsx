import { For, Match, Show, Switch, createSignal } from "solid-js";
import { activeNote } from "./activeNote";
import { BacklinksTab, OutgoingTab } from "./LinkLists";
import { NoteTab } from "./NoteTab";
import { OutlineTab } from "./OutlineTab";
import { PaneEdge } from "./PaneEdge";
import { PANE_TABS, PANE_TAB_LABELS, clampPaneWidth, type PaneTab } from "./paneState";
import { sidePane } from "./sidePaneStore";
import "./sidePane.css";

/**
 * The note sidebar on the right of the workspace: the focused note's properties, outline,
 * backlinks and outgoing links. The note's counts and save status are the editor pane's.
 */
export function SidePane() {
  const [preview, setPreview] = createSignal<number | undefined>();
  const width = () => {
    const p = preview();
    return p === undefined ? sidePane.width() : clampPaneWidth(p, sidePane.windowWidth());
  };
  const tab = () => sidePane.state().tab;
  const tabs: HTMLButtonElement[] = [];
  const onTabKey = (e: KeyboardEvent, i: number) => {
    const step =
      e.key === "ArrowRight"
        ? 1
        : e.key === "ArrowLeft"
          ? -1
          : e.key === "Home"
            ? -i
            : e.key === "End"
              ? PANE_TABS.length - 1 - i
              : 0;
    if (step === 0) return;
    e.preventDefault();
    const next = (i + step + PANE_TABS.length) % PANE_TABS.length;
    sidePane.show(PANE_TABS[next]);
    tabs[next]?.focus();
  };
  return (
    <aside class="side-pane" aria-label="Note sidebar" style={{ "--pane-width": `${width()}px` }}>
      <PaneEdge onPreview={setPreview} />
      <div class="side-pane-tabs" role="tablist" aria-label="Note sidebar">
        <For each={PANE_TABS}>
          {(t, i) => (
            <button
              ref={(el) => (tabs[i()] = el)}
              type="button"
              role="tab"
              id={`side-pane-tab-${t}`}
              aria-controls="side-pane-panel"
              aria-selected={tab() === t}
              tabindex={tab() === t ? 0 : -1}
              class="side-pane-tab"
              onClick={() => sidePane.show(t as PaneTab)}
              onKeyDown={(e) => onTabKey(e, i())}
            >
              {PANE_TAB_LABELS[t]}
            </button>
          )}
        </For>
        <button
          type="button"
          class="side-pane-close"
          aria-label="Close side pane"
          title="Close side pane"
          onClick={() => sidePane.toggle()}
        >
          ×
        </button>
      </div>
      <div
        class="side-pane-body"
        id="side-pane-panel"
        role="tabpanel"
        aria-labelledby={`side-pane-tab-${tab()}`}
      >
        <Show when={activeNote()} keyed fallback={<p class="pane-empty">No note open.</p>}>
          {(note) => (
            <Switch>
              <Match when={tab() === "note"}>
                <NoteTab note={note} />
              </Match>
              <Match when={tab() === "outline"}>
                <OutlineTab note={note} />
              </Match>
              <Match when={tab() === "backlinks"}>
                <BacklinksTab note={note} />
              </Match>
              <Match when={tab() === "links"}>
                <OutgoingTab note={note} />
              </Match>
            </Switch>
          )}
        </Show>
      </div>
    </aside>
  );
}
