import { A, createAsync, useSearchParams } from "@solidjs/router";
import { createSignal, For, Show } from "solid-js";
import { usePreferences } from "../../lib/core/prefs/preferences";
import { workoutsPage } from "../data";
import { clockText, historyRange, rangeText } from "../run";
import { kg } from "../common";
import type { WorkoutSummary } from "../types";
import "../fitness.css";

const day = (v: unknown) =>
  typeof v === "string" && /^\d{4}-\d{2}-\d{2}$/.test(v) ? v : undefined;

/** /fitness/history: workouts with a date filter kept in the URL. */
export default function HistoryPage() {
  const prefs = usePreferences();
  const [params, setParams] = useSearchParams();
  const from = () => day(params.from);
  const to = () => day(params.to);
  const asc = () => params.order === "asc";
  const query = () => ({
    ...historyRange(from(), to(), prefs().timeZone),
    ...(asc() ? { order: "asc" as const } : {}),
  });
  const first = createAsync(() => workoutsPage(query()));
  const [extra, setExtra] = createSignal<{
    key: string;
    items: WorkoutSummary[];
    cursor: string | null;
  }>();
  const key = () => JSON.stringify(query());
  const more0 = () => (extra()?.key === key() ? extra() : undefined);
  const items = () => [...(first()?.items ?? []), ...(more0()?.items ?? [])];
  const cursor = () => (more0() ? more0()!.cursor : (first()?.nextCursor ?? null));
  const [fromText, setFromText] = createSignal(from() ?? "");
  const [toText, setToText] = createSignal(to() ?? "");
  const [order, setOrder] = createSignal(asc() ? "asc" : "desc");
  const more = async () => {
    const p = await workoutsPage({ ...query(), cursor: cursor() ?? undefined });
    setExtra({ key: key(), items: [...(more0()?.items ?? []), ...p.items], cursor: p.nextCursor });
  };
  const apply = (e: Event) => {
    e.preventDefault();
    setParams({
      from: fromText() || undefined,
      to: toText() || undefined,
      order: order() === "asc" ? "asc" : undefined,
    });
  };
  const clear = () => {
    setFromText("");
    setToText("");
    setOrder("desc");
    setParams({ from: undefined, to: undefined, order: undefined });
  };
  const filtered = () => !!(from() || to());
  const when = (iso: string) =>
    new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" }).format(
      new Date(iso),
    );

  return (
    <div class="page fitness-page stack">
      <header class="fitness-header">
        <h1>Workout history</h1>
        <A class="button" href="/fitness">
          Back to fitness
        </A>
      </header>
      <form class="row" onSubmit={apply} aria-label="Filter workouts">
        <div class="field">
          <label for="history-from">From</label>
          <input
            id="history-from"
            type="date"
            value={fromText()}
            onInput={(e) => setFromText(e.currentTarget.value)}
          />
        </div>
        <div class="field">
          <label for="history-to">To</label>
          <input
            id="history-to"
            type="date"
            value={toText()}
            onInput={(e) => setToText(e.currentTarget.value)}
          />
        </div>
        <div class="field">
          <label for="history-order">Order</label>
          <select
            id="history-order"
            value={order()}
            onChange={(e) => setOrder(e.currentTarget.value)}
          >
            <option value="desc">Newest first</option>
            <option value="asc">Oldest first</option>
          </select>
        </div>
        <button type="submit" class="button primary">
          Apply
        </button>
        <Show when={filtered() || asc()}>
          <button type="button" class="button" onClick={clear}>
            Clear
          </button>
        </Show>
      </form>
      <Show when={first() && items().length === 0}>
        <Show when={filtered()} fallback={<p class="empty">No workouts yet.</p>}>
          <div class="empty">
            <p>No workouts {rangeText(from(), to())}.</p>
            <button type="button" class="button" onClick={clear}>
              Show all workouts
            </button>
          </div>
        </Show>
      </Show>
      <ul class="fitness-list" aria-label="Workouts">
        <For each={items()}>
          {(w) => (
            <li class="card fitness-row">
              <A class="grow" href={`/fitness/workout/${w.id}`}>
                {w.name || w.planName || "Workout"}
              </A>
              <span class="muted">{when(w.startedAt)}</span>
              <Show when={!w.finishedAt}>
                <span class="badge">In progress</span>
              </Show>
              <span>
                {w.setCount} {w.setCount === 1 ? "set" : "sets"}
              </span>
              <Show when={w.volumeKg > 0}>
                <span>{kg(w.volumeKg)}</span>
              </Show>
              <Show when={w.finishedAt}>
                {(f) => (
                  <span>{clockText((Date.parse(f()) - Date.parse(w.startedAt)) / 1000)}</span>
                )}
              </Show>
            </li>
          )}
        </For>
      </ul>
      <Show when={cursor()}>
        <button type="button" class="button" onClick={() => void more()}>
          More workouts
        </button>
      </Show>
    </div>
  );
}
