import { A, createAsync, useSearchParams } from "@solidjs/router";
import { createEffect, createSignal, For, Show } from "solid-js";
import { displayMessage } from "../../lib/core/api/errors";
import { revalidate } from "../../lib/core/cache";
import { showToast } from "../../lib/core/shell/toasts";
import { ToggleSwitch } from "../../ui/Switch";
import { MoveButtons, moved, useSortableList } from "../../ui/sortable";
import { goalsPage, goalsKeys, moveGoal } from "../data";
import {
  daysLeftText,
  hitsText,
  ruleText,
  statusLabel,
  streakText,
  subjectText,
  valueText,
} from "../wording";
import { wordsOf } from "../words";
import type { Goal } from "../types";
import "../../metrics/metrics.css";

/** /goals: the goal cards in the account's order, drag to reorder. */
export default function GoalsListPage() {
  const [params, setParams] = useSearchParams();
  const archived = () => params.archived === "1";
  const first = createAsync(() => goalsPage(archived()));
  const [items, setItems] = createSignal<Goal[]>([]);
  const [cursor, setCursor] = createSignal<string | null>(null);
  createEffect(() => {
    const p = first();
    if (!p) return;
    setItems(p.items);
    setCursor(p.nextCursor);
  });
  const more = async () => {
    const p = await goalsPage(archived(), cursor() ?? undefined);
    setItems((l) => [...l, ...p.items]);
    setCursor(p.nextCursor);
  };
  let list: HTMLUListElement | undefined;
  const moveTo = (from: number, to: number) => {
    const item = items()[from]!;
    setItems(moved(items(), from, to));
    moveGoal(item.id, to).catch((error) => {
      showToast({
        region: "notifications",
        text: `Could not move goal: ${displayMessage(error)}`,
      });
      void revalidate([goalsKeys.list]);
    });
  };
  useSortableList(
    () => list,
    () => !archived(),
    moveTo,
  );
  return (
    <div class="page goals-page">
      <header class="goals-header">
        <h1>Goals</h1>
        <div class="row">
          <ToggleSwitch
            id="goals-archived"
            label="Archived"
            checked={archived()}
            onChange={(on) => setParams({ archived: on ? "1" : undefined })}
          />
          <A class="button primary" href="/goals/create">
            New goal
          </A>
        </div>
      </header>
      <Show when={first() && items().length === 0}>
        <Show when={!archived()} fallback={<p class="empty">No archived goals.</p>}>
          <div class="empty">
            <p>No goals yet.</p>
            <p class="muted">
              Aim for something, like 30 minutes of focus a day, 3 workouts a week, or a weight
              between 190 and 200 lb.
            </p>
            <A class="button primary" href="/goals/create">
              New goal
            </A>
          </div>
        </Show>
      </Show>
      <ul class="goal-cards" ref={list} aria-label="Goals">
        <For each={items()}>
          {(g, i) => {
            const w = wordsOf(g);
            const line = [
              streakText(g.status, g.period, g.periodEvery),
              hitsText(g.status, g.period),
              daysLeftText(g.status.daysLeft),
            ]
              .filter(Boolean)
              .join(" · ");
            return (
              <li class="goal-card card" data-id={g.id}>
                <Show when={!archived()}>
                  <span class="drag-handle" data-drag-handle aria-hidden="true">
                    ⠿
                  </span>
                </Show>
                <div class="goal-card-body">
                  <div class="row">
                    <A href={`/goals/${g.id}`} class="goal-card-name">
                      {g.name}
                    </A>
                    <span class="badge">
                      {g.archivedAt ? "Archived" : statusLabel(g.status, g.period)}
                    </span>
                  </div>
                  <p class="muted">{subjectText(w)}</p>
                  <p>{ruleText(w)}</p>
                  <progress
                    class="goal-progress"
                    max={100}
                    value={Math.round(g.status.progress * 100)}
                    aria-label={`${g.name} progress`}
                  />
                  <p>{valueText(w, g.status.value)}</p>
                  <Show when={line}>
                    <p class="muted">{line}</p>
                  </Show>
                </div>
                <Show when={!archived()}>
                  <MoveButtons name={g.name} index={i()} count={items().length} move={moveTo} />
                </Show>
              </li>
            );
          }}
        </For>
      </ul>
      <Show when={cursor()}>
        <button type="button" class="button" onClick={() => void more()}>
          More goals
        </button>
      </Show>
    </div>
  );
}
