import { For, Show, createEffect, createMemo, createSignal, onCleanup } from "solid-js";
import Sortable from "sortablejs";
import Settings2 from "lucide-solid/icons/settings-2";
import Check from "lucide-solid/icons/check";
import X from "lucide-solid/icons/x";
import Plus from "lucide-solid/icons/plus";
import ChevronLeft from "lucide-solid/icons/chevron-left";
import ChevronRight from "lucide-solid/icons/chevron-right";
import { useCommandModule } from "../lib/core/commands";
import { showToast } from "../lib/core/shell/toasts";
import { displayMessage } from "../lib/core/api/errors";
import {
  setSettingAt,
  settingAt,
  useSettings,
  useUpdateSettings,
} from "../lib/core/prefs/preferences";
import { NavIcon } from "../ui/Icon";
import { availableLinks } from "./available";
import { registerDashboardCommands, type DashboardContext } from "./commands";
import { addableTiles, dashboardTiles, movedLinks, tileCandidates, type Tile } from "./tiles";
import "./dashboard.css";

registerDashboardCommands();

/** The dashboard's module tiles: shown, removed, added and reordered in the account settings. */
export function Dashboard() {
  const settings = useSettings();
  const update = useUpdateSettings();
  const candidates = tileCandidates(availableLinks);
  const tiles = createMemo(() =>
    dashboardTiles(settingAt(settings(), "dashboard.tiles"), candidates),
  );
  const addable = createMemo(() => addableTiles(tiles(), candidates));
  const reorderable = () => settingAt(settings(), "dashboard.reorderable") === true;
  const [editing, setEditing] = createSignal(false);
  let addDialog: HTMLDialogElement | undefined;
  let toggle: HTMLButtonElement | undefined;
  let grid: HTMLUListElement | undefined;

  const save = (links: string[]) =>
    update((s) => setSettingAt(s, "dashboard.tiles", links)).catch((e) =>
      showToast({
        region: "notifications",
        text: `Could not save the dashboard: ${displayMessage(e)}`,
      }),
    );
  const links = () => tiles().map((t) => t.link);
  const remove = (t: Tile) => {
    void save(links().filter((l) => l !== t.link));
    toggle?.focus();
  };
  const add = (t: Tile) => {
    addDialog?.close();
    void save([...links(), t.link]);
  };
  const move = (from: number, to: number) => {
    if (to < 0 || to >= tiles().length) return;
    void save(movedLinks(links(), from, to));
  };
  const customize = () => setEditing((e) => !e);
  useCommandModule("dashboard", (): DashboardContext => ({ customize }));

  let sortable: Sortable | undefined;
  createEffect(() => {
    const on = editing() && reorderable();
    if (on && grid && !sortable) {
      sortable = Sortable.create(grid, {
        animation: 150,
        forceFallback: true,
        fallbackTolerance: 3,
        draggable: "[data-link]",
        filter: "[data-fixed], button",
        preventOnFilter: false,
        onMove: (e) => !(e.related as HTMLElement).hasAttribute("data-fixed"),
        onEnd: (e) => {
          const from = e.oldDraggableIndex ?? 0;
          const to = e.newDraggableIndex ?? 0;
          if (from === to) return;
          // The tiles are drawn from the settings: put the element back and let the new order
          // re-render them, so the DOM and the rendered list never disagree.
          grid!.insertBefore(e.item, grid!.children[from > to ? from + 1 : from] ?? null);
          void save(movedLinks(links(), from, to));
        },
      });
    } else if (!on && sortable) {
      sortable.destroy();
      sortable = undefined;
    }
  });
  onCleanup(() => sortable?.destroy());

  return (
    <section class="dashboard" aria-labelledby="dashboard-modules">
      <div class="dashboard-head">
        <h2 id="dashboard-modules">Modules</h2>
        <button
          ref={toggle}
          type="button"
          class="icon-button"
          aria-label={editing() ? "Done" : "Customize dashboard"}
          title={editing() ? "Done" : "Customize dashboard"}
          aria-pressed={editing()}
          onClick={customize}
        >
          <Show when={editing()} fallback={<Settings2 size={18} aria-hidden="true" />}>
            <Check size={18} aria-hidden="true" />
          </Show>
        </button>
      </div>
      <Show
        when={tiles().length > 0 || editing()}
        fallback={
          <div class="dashboard-empty">
            <p>
              <strong>Nothing on your dashboard.</strong>
            </p>
            <p class="muted">Add the modules you use most.</p>
            <button type="button" class="button" onClick={() => setEditing(true)}>
              Customize dashboard
            </button>
          </div>
        }
      >
        <ul ref={grid} class="tile-grid" classList={{ editing: editing() }}>
          <For each={tiles()}>
            {(t, i) => (
              <li class="tile" data-link={t.link}>
                <Show
                  when={editing()}
                  fallback={
                    <a href={t.link}>
                      <NavIcon name={t.icon} size={22} />
                      <strong>{t.label}</strong>
                      <span class="muted">{t.description}</span>
                    </a>
                  }
                >
                  <div class="tile-body" classList={{ draggable: reorderable() }}>
                    <NavIcon name={t.icon} size={22} />
                    <strong>{t.label}</strong>
                    <span class="muted">{t.description}</span>
                    <div class="tile-actions">
                      <Show when={reorderable()}>
                        <button
                          type="button"
                          class="icon-button"
                          aria-label={`Move ${t.label} earlier`}
                          title={`Move ${t.label} earlier`}
                          disabled={i() === 0}
                          onClick={() => move(i(), i() - 1)}
                        >
                          <ChevronLeft size={16} aria-hidden="true" />
                        </button>
                        <button
                          type="button"
                          class="icon-button"
                          aria-label={`Move ${t.label} later`}
                          title={`Move ${t.label} later`}
                          disabled={i() === tiles().length - 1}
                          onClick={() => move(i(), i() + 1)}
                        >
                          <ChevronRight size={16} aria-hidden="true" />
                        </button>
                      </Show>
                      <button
                        type="button"
                        class="icon-button"
                        aria-label={`Remove ${t.label} from the dashboard`}
                        title={`Remove ${t.label} from the dashboard`}
                        onClick={() => remove(t)}
                      >
                        <X size={16} aria-hidden="true" />
                      </button>
                    </div>
                  </div>
                </Show>
              </li>
            )}
          </For>
          <Show when={editing() && addable().length > 0}>
            <li class="tile tile-add" data-fixed="">
              <button type="button" onClick={() => addDialog?.showModal()}>
                <Plus size={22} aria-hidden="true" />
                <strong>Add to dashboard</strong>
              </button>
            </li>
          </Show>
        </ul>
      </Show>
      <dialog
        ref={addDialog}
        class="confirm-dialog add-tile-dialog"
        aria-labelledby="add-tile-title"
        onClick={(e) => {
          if (e.target === addDialog) addDialog?.close();
        }}
      >
        <h2 id="add-tile-title">Add to dashboard</h2>
        <ul class="add-tile-list">
          <For each={addable()}>
            {(t) => (
              <li>
                <button type="button" onClick={() => add(t)}>
                  <NavIcon name={t.icon} size={20} />
                  <span>
                    <strong>{t.label}</strong>
                    <span class="muted">{t.description}</span>
                  </span>
                </button>
              </li>
            )}
          </For>
        </ul>
        <div class="dialog-actions">
          <button type="button" class="button" onClick={() => addDialog?.close()}>
            Cancel
          </button>
        </div>
      </dialog>
    </section>
  );
}
