import { A, createAsync, useNavigate, useParams } from "@solidjs/router";
import Sortable from "sortablejs";
import { Temporal } from "temporal-polyfill";
import {
  createEffect,
  createMemo,
  createSignal,
  For,
  onCleanup,
  onMount,
  Show,
  untrack,
} from "solid-js";
import { displayMessage } from "../../lib/core/api/errors";
import { enterRegion } from "../../lib/core/commands/keyboard";
import { usePreferences } from "../../lib/core/prefs/preferences";
import { announce } from "../../lib/core/shell/announce";
import { showToast, showUndo } from "../../lib/core/shell/toasts";
import { SetGoalButton } from "../../goals/SetGoalButton";
import {
  COLLAPSED_KEY,
  columnsOf,
  dueClass,
  dueText,
  markerColor,
  markerShare,
  movesFrom,
  readCollapsed,
  stepped,
  trackedText,
  withCollapsed,
  type Layout,
} from "../board";
import { registerProjectsCommands, type BoardContext } from "../commands";
import { archiveCard, archiveColumn, boardById, reloadBoard, reorderCards } from "../data";
import { projectsApi } from "../api";
import type { Board, Card } from "../types";
import "../projects.css";

registerProjectsCommands();

/** Reads the card ids per column from the rendered board. */
function layoutFromPage(root: HTMLElement): Layout {
  return [...root.querySelectorAll<HTMLElement>("[data-column]")].map((list) => ({
    status: list.dataset.column!,
    ids: [...list.querySelectorAll<HTMLElement>(":scope > [data-id]")].map((li) => li.dataset.id!),
  }));
}

function useNow(): () => Temporal.Instant {
  const [now, setNow] = createSignal(Temporal.Now.instant());
  const timer = setInterval(() => setNow(Temporal.Now.instant()), 60_000);
  onCleanup(() => clearInterval(timer));
  return now;
}

function Marker(props: { index: number; count: number }) {
  const share = () => markerShare(props.index, props.count);
  const style = () => {
    const c = markerColor(share());
    const deg = Math.round(share() * 360);
    return `border-color:${c};background:conic-gradient(${c} ${deg}deg, transparent 0)`;
  };
  return <span class="column-marker" style={style()} aria-hidden="true" />;
}

/** /projects/:projectId, the board. */
export default function BoardPage() {
  const params = useParams();
  const navigate = useNavigate();
  const prefs = usePreferences();
  const now = useNow();
  const [loadError, setLoadError] = createSignal<unknown>();
  const board = createAsync(() =>
    boardById(params.projectId!).then(
      (b) => {
        setLoadError(undefined);
        return b;
      },
      (e) => {
        setLoadError(e);
        return undefined;
      },
    ),
  );
  const [error, setError] = createSignal<string>();
  // The optimistic layout: set on a move, dropped when the board reloads.
  const [pending, setPending] = createSignal<Layout>();
  const [hidden, setHidden] = createSignal<Set<string>>(new Set());
  createEffect(() => {
    board();
    setPending(undefined);
    setHidden(new Set<string>());
  });
  const cardsById = createMemo(() => new Map((board()?.items ?? []).map((c) => [c.id, c])));
  const layout = createMemo<Layout>(() => {
    const b = board();
    if (!b) return [];
    const base = pending() ?? columnsOf(b.statuses, b.items);
    const gone = hidden();
    return base.map((c) => ({ status: c.status, ids: c.ids.filter((id) => !gone.has(id)) }));
  });
  const [liveCounts, setLiveCounts] = createSignal<Record<string, number>>();
  const count = (status: string) =>
    liveCounts()?.[status] ?? layout().find((c) => c.status === status)?.ids.length ?? 0;

  // Collapsed columns, this device only.
  const [collapsedAll, setCollapsedAll] = createSignal(
    readCollapsed(localStorage.getItem(COLLAPSED_KEY)),
  );
  const collapsed = () => collapsedAll()[params.projectId!] ?? [];
  const setCollapsed = (list: string[]) => {
    const next = withCollapsed(collapsedAll(), params.projectId!, list);
    setCollapsedAll(next);
    localStorage.setItem(COLLAPSED_KEY, JSON.stringify(next));
  };

  const send = (next: Layout) => {
    const moves = movesFrom(layout(), next);
    if (moves.length === 0) return false;
    setPending(next);
    reorderCards(params.projectId!, moves).catch((e) => {
      setError(`Could not move item: ${displayMessage(e)}`);
      void reloadBoard();
    });
    return true;
  };

  const step = (id: string, direction: "up" | "down" | "left" | "right") => {
    const next = stepped(layout(), id, direction);
    if (!next || !send(next)) return;
    const column = next.find((c) => c.ids.includes(id))!;
    const title = cardsById().get(id)?.title ?? "card";
    announce(
      `Moved ${title} to ${column.status}, ${column.ids.indexOf(id) + 1} of ${column.ids.length}.`,
    );
    queueMicrotask(() =>
      document.querySelector<HTMLElement>(`[data-id="${id}"] .board-card-link`)?.focus(),
    );
  };

  const archiveOne = (id: string) => {
    setHidden((s) => new Set([...s, id]));
    archiveCard(id, true).catch((e) => {
      setError(`Could not archive card: ${displayMessage(e)}`);
      void reloadBoard();
    });
  };

  const archiveAll = async (status: string) => {
    const ids = layout().find((c) => c.status === status)?.ids ?? [];
    setHidden((s) => new Set([...s, ...ids]));
    try {
      const r = await archiveColumn(params.projectId!, status);
      const text =
        r.archived === 1
          ? `Archived 1 card in “${status}”.`
          : `Archived ${r.archived} cards in “${status}”.`;
      showUndo(text, () => void restoreAll(r.itemIds));
    } catch (e) {
      setError(`Could not archive cards: ${displayMessage(e)}`);
      void reloadBoard();
    }
  };
  const restoreAll = async (itemIds: string[]) => {
    try {
      for (const id of itemIds) {
        await projectsApi.archiveItem({ path: { itemId: id }, body: { archived: false } });
      }
    } catch (e) {
      setError(`Could not restore cards: ${displayMessage(e)}`);
    } finally {
      await reloadBoard();
    }
  };

  // Drag and drop: SortableJS moves the node itself; on drop the layout is read from the
  // page, the node is put back where it was, and the optimistic layout renders the move.
  let root: HTMLDivElement | undefined;
  const bind = (list: HTMLElement) => {
    const s = Sortable.create(list, {
      group: "cards",
      animation: 150,
      delay: 150,
      delayOnTouchOnly: true,
      ghostClass: "card-placeholder",
      forceFallback: true,
      fallbackTolerance: 3,
      onChange: () => {
        if (!root) return;
        setLiveCounts(
          Object.fromEntries(layoutFromPage(root).map((c) => [c.status, c.ids.length])),
        );
      },
      onEnd: (e) => {
        setLiveCounts(undefined);
        if (!root) return;
        if (e.from === e.to && e.oldIndex === e.newIndex) return;
        const next = layoutFromPage(root);
        const from = e.from;
        const oldIndex = e.oldIndex ?? 0;
        if (e.from === e.to) {
          const to = e.newIndex ?? 0;
          from.insertBefore(e.item, from.children[oldIndex > to ? oldIndex + 1 : oldIndex] ?? null);
        } else {
          from.insertBefore(e.item, from.children[oldIndex] ?? null);
        }
        send(next);
      },
    });
    onCleanup(() => s.destroy());
  };

  const [focused, setFocused] = createSignal<string>();
  const context: BoardContext = {
    get projectId() {
      return params.projectId!;
    },
    focused,
    open: (id) => navigate(`/projects/${params.projectId}/items/${id}`),
    step,
    archive: archiveOne,
  };
  onMount(() => {
    if (root) onCleanup(enterRegion(root, "projects.board", () => context));
  });

  return (
    <div class="page projects-board-page">
      <Show when={loadError() && !board()}>
        <div class="empty">
          <h1>Could not load the board</h1>
          <p>{displayMessage(loadError())}</p>
          <div class="row">
            <button type="button" class="button" onClick={() => void reloadBoard()}>
              Retry
            </button>
            <A href="/projects">Back to projects</A>
          </div>
        </div>
      </Show>
      <Show when={board()}>
        {(b) => (
          <>
            <header class="board-header">
              <h1>{b().name}</h1>
              <div class="row wrap">
                <A class="button primary" href={`/projects/${b().id}/items/create`}>
                  Create item
                </A>
                <Show when={b().timeMetric}>
                  {(m) => (
                    <SetGoalButton
                      label=""
                      ariaLabel={
                        b().timeGoal
                          ? `View the time goal for ${b().name}`
                          : `Set a time goal for ${b().name}`
                      }
                      goal={b().timeGoal}
                      prefill={{
                        source: "metric",
                        metricId: m().id,
                        projectId: b().id,
                        measure: "sum",
                        period: "week",
                      }}
                    />
                  )}
                </Show>
                <A class="button" href={`/projects/${b().id}/archived`}>
                  Archived cards
                </A>
                <A class="button" href={`/projects/${b().id}/edit`}>
                  Project settings
                </A>
              </div>
            </header>
            <p class="board-time muted">
              <span>Tracked: {trackedText(b().trackedSeconds)}</span>
              <span> · This week: {trackedText(b().weekSeconds)}</span>
              <Show when={b().timeMetric}>
                {(m) => (
                  <>
                    {" · "}
                    <A href={`/metrics/${m().id}`}>Time tracked by {m().name}</A>
                  </>
                )}
              </Show>
            </p>
            <Show when={b().archivedAt}>
              <p class="notice" role="status">
                This project is archived. <A href={`/projects/${b().id}/edit`}>Project settings</A>
              </p>
            </Show>
            <Show when={error()}>
              <div class="error-bar" role="alert">
                <span>{error()}</span>
                <button type="button" class="button small" onClick={() => setError(undefined)}>
                  Dismiss
                </button>
              </div>
            </Show>
            <div class="board" ref={root}>
              <For each={b().statuses}>
                {(status, i) => (
                  <Show
                    when={!collapsed().includes(status)}
                    fallback={
                      <button
                        type="button"
                        class="column-strip"
                        aria-label={`Expand ${status} (${count(status)} card${count(status) === 1 ? "" : "s"})`}
                        onClick={() => setCollapsed(collapsed().filter((s) => s !== status))}
                      >
                        <span class="strip-name">{status}</span>
                        <span class="strip-count">{count(status)}</span>
                      </button>
                    }
                  >
                    <Column
                      board={b()}
                      status={status}
                      index={i()}
                      ids={layout().find((c) => c.status === status)?.ids ?? []}
                      cards={cardsById()}
                      count={count(status)}
                      now={now()}
                      timeZone={prefs().timeZone}
                      bind={bind}
                      onFocusCard={setFocused}
                      collapse={() => setCollapsed([...collapsed(), status])}
                      archiveAll={() => void archiveAll(status)}
                      moveCard={(id, to) => {
                        const target = layout().find((c) => c.status === to);
                        const next = layout().map((c) => ({
                          status: c.status,
                          ids: c.ids.filter((x) => x !== id),
                        }));
                        next.find((c) => c.status === to)!.ids.push(id);
                        if (target) send(next);
                      }}
                      step={step}
                      archive={archiveOne}
                    />
                  </Show>
                )}
              </For>
            </div>
          </>
        )}
      </Show>
    </div>
  );
}

function Column(props: {
  board: Board;
  status: string;
  index: number;
  ids: string[];
  cards: Map<string, Card>;
  count: number;
  now: Temporal.Instant;
  timeZone: string;
  bind: (el: HTMLElement) => void;
  onFocusCard: (id: string | undefined) => void;
  collapse: () => void;
  archiveAll: () => void;
  moveCard: (id: string, status: string) => void;
  step: (id: string, direction: "up" | "down" | "left" | "right") => void;
  archive: (id: string) => void;
}) {
  const [menu, setMenu] = createSignal(false);
  const headingId = () => `column-${props.board.id}-${props.index}`;
  return (
    <section class="board-column" aria-labelledby={headingId()}>
      <header class="column-header">
        <Marker index={props.index} count={props.board.statuses.length} />
        <h2 id={headingId()}>{props.status}</h2>
        <span class="column-count" aria-label={`${props.count} cards`}>
          {props.count}
        </span>
        <div class="menu-anchor">
          <button
            type="button"
            class="icon-button"
            aria-haspopup="menu"
            aria-expanded={menu()}
            aria-label={`${props.status} column menu`}
            onClick={() => setMenu(!menu())}
          >
            ⋯
          </button>
          <Show when={menu()}>
            <div class="menu" role="menu" onClick={() => setMenu(false)}>
              <A
                role="menuitem"
                href={`/projects/${props.board.id}/items/create?status=${encodeURIComponent(props.status)}`}
              >
                Add card
              </A>
              <button type="button" role="menuitem" onClick={() => props.collapse()}>
                Collapse column
              </button>
              <Show when={props.ids.length > 0}>
                <button type="button" role="menuitem" onClick={() => props.archiveAll()}>
                  Archive all cards in this column ({props.ids.length})
                </button>
              </Show>
            </div>
          </Show>
        </div>
      </header>
      <ul
        class="column-cards"
        data-column={props.status}
        aria-label={props.status}
        ref={(el) => untrack(() => props.bind(el))}
      >
        <For each={props.ids}>
          {(id) => (
            <Show when={props.cards.get(id)}>
              {(card) => (
                <CardTile
                  card={card()}
                  board={props.board}
                  status={props.status}
                  now={props.now}
                  timeZone={props.timeZone}
                  first={props.ids[0] === id}
                  last={props.ids[props.ids.length - 1] === id}
                  onFocus={props.onFocusCard}
                  moveCard={props.moveCard}
                  step={props.step}
                  archive={props.archive}
                />
              )}
            </Show>
          )}
        </For>
      </ul>
      <Show when={props.ids.length === 0}>
        <div class="column-empty">
          <p class="muted">No cards.</p>
          <A
            href={`/projects/${props.board.id}/items/create?status=${encodeURIComponent(props.status)}`}
          >
            Add card
          </A>
        </div>
      </Show>
    </section>
  );
}

function CardTile(props: {
  card: Card;
  board: Board;
  status: string;
  now: Temporal.Instant;
  timeZone: string;
  first: boolean;
  last: boolean;
  onFocus: (id: string | undefined) => void;
  moveCard: (id: string, status: string) => void;
  step: (id: string, direction: "up" | "down" | "left" | "right") => void;
  archive: (id: string) => void;
}) {
  const [menu, setMenu] = createSignal(false);
  let hold: ReturnType<typeof setTimeout> | undefined;
  return (
    <li
      class="board-card card"
      data-id={props.card.id}
      onContextMenu={(e) => {
        e.preventDefault();
        setMenu(true);
      }}
      onTouchStart={() => (hold = setTimeout(() => setMenu(true), 500))}
      onTouchEnd={() => clearTimeout(hold)}
      onFocusIn={() => props.onFocus(props.card.id)}
      onFocusOut={() => props.onFocus(undefined)}
    >
      <A class="board-card-link" href={`/projects/${props.board.id}/items/${props.card.id}`}>
        {props.card.title}
      </A>
      <Show when={props.card.dueAt}>
        {(due) => (
          <span class={`due due-${dueClass(due(), props.now)}`}>
            {dueText(due(), props.now, props.timeZone)}
          </span>
        )}
      </Show>
      <Show when={(props.card.trackedSeconds ?? 0) > 0}>
        <span class="card-time muted">{trackedText(props.card.trackedSeconds ?? 0)}</span>
      </Show>
      <Show when={menu()}>
        <div
          class="menu card-menu"
          role="menu"
          aria-label={`${props.card.title} menu`}
          onClick={() => setMenu(false)}
          onKeyDown={(e) => e.key === "Escape" && setMenu(false)}
        >
          <Show when={!props.first}>
            <button type="button" role="menuitem" onClick={() => props.step(props.card.id, "up")}>
              Move up
            </button>
          </Show>
          <Show when={!props.last}>
            <button type="button" role="menuitem" onClick={() => props.step(props.card.id, "down")}>
              Move down
            </button>
          </Show>
          <For each={props.board.statuses.filter((s) => s !== props.status)}>
            {(s) => (
              <button
                type="button"
                role="menuitem"
                onClick={() => props.moveCard(props.card.id, s)}
              >
                Move to {s}
              </button>
            )}
          </For>
          <button type="button" role="menuitem" onClick={() => props.archive(props.card.id)}>
            Archive
          </button>
        </div>
      </Show>
    </li>
  );
}
