import { A, createAsync, useSearchParams } from "@solidjs/router";
import { createEffect, createSignal, For, Show } from "solid-js";
import { displayMessage } from "../../lib/core/api/errors";
import { showToast } from "../../lib/core/shell/toasts";
import { ToggleSwitch } from "../../ui/Switch";
import { moveMetric, metricsPage, recentSeries, reloadMetrics } from "../data";
import { formatValue } from "../format";
import { MoveButtons, moved, useSortableList } from "../../ui/sortable";
import { useToday } from "../../ui/records";
import type { Metric } from "../types";
import "../metrics.css";

/** /metrics: the metric cards in the account's order, drag to reorder. */
export default function MetricsListPage() {
  const [params, setParams] = useSearchParams();
  const archived = () => params.archived === "1";
  const today = useToday();
  const first = createAsync(() => metricsPage(archived()));
  const series = createAsync(() => recentSeries(today()));
  const [items, setItems] = createSignal<Metric[]>([]);
  const [cursor, setCursor] = createSignal<string | null>(null);
  createEffect(() => {
    const page = first();
    if (!page) return;
    setItems(page.items);
    setCursor(page.nextCursor);
  });
  const more = async () => {
    const page = await metricsPage(archived(), cursor() ?? undefined);
    setItems((list) => [...list, ...page.items]);
    setCursor(page.nextCursor);
  };
  let list: HTMLUListElement | undefined;
  const moveTo = (from: number, to: number) => {
    const item = items()[from]!;
    setItems(moved(items(), from, to));
    moveMetric(item.id, to).catch((error) => {
      showToast({
        region: "notifications",
        text: `Could not move metric: ${displayMessage(error)}`,
      });
      void reloadMetrics();
    });
  };
  useSortableList(
    () => list,
    () => !archived(),
    moveTo,
  );
  const latest = (m: Metric) => {
    const days = series()?.find((s) => s.metricId === m.id)?.days ?? [];
    return days[days.length - 1];
  };

  return (
    <div class="page metrics-page">
      <header class="metrics-header">
        <h1>Metrics</h1>
        <div class="row">
          <ToggleSwitch
            id="metrics-archived"
            label="Archived"
            checked={archived()}
            onChange={(on) => setParams({ archived: on ? "1" : undefined })}
          />
          <A class="button primary" href="/metrics/create">
            New metric
          </A>
        </div>
      </header>
      <Show when={first() && items().length === 0}>
        <Show when={!archived()} fallback={<p class="empty">No archived metrics.</p>}>
          <div class="empty">
            <p>No metrics yet.</p>
            <p class="muted">Track something over time, like sleep or resting heart rate.</p>
            <A class="button primary" href="/metrics/create">
              New metric
            </A>
          </div>
        </Show>
      </Show>
      <ul class="metric-cards" ref={list} aria-label="Metrics">
        <For each={items()}>
          {(m, i) => (
            <li class="metric-card card" data-id={m.id}>
              <Show when={!archived()}>
                <span class="drag-handle" data-drag-handle aria-hidden="true">
                  ⠿
                </span>
              </Show>
              <div class="metric-card-body">
                <A href={`/metrics/${m.id}`} class="metric-card-name">
                  {m.name}
                </A>
                <Show when={m.description}>
                  <p class="muted">{m.description}</p>
                </Show>
                <Show when={latest(m)}>
                  {(d) => (
                    <p class="metric-latest">
                      {formatValue(d().value, m.unit)} <span class="muted">· {d().day}</span>
                    </p>
                  )}
                </Show>
              </div>
              <A class="button small" href={`/metrics/${m.id}/log`} aria-label={`Log ${m.name}`}>
                Log
              </A>
              <Show when={!archived()}>
                <MoveButtons name={m.name} index={i()} count={items().length} move={moveTo} />
              </Show>
            </li>
          )}
        </For>
      </ul>
      <Show when={cursor()}>
        <button type="button" class="button" onClick={() => void more()}>
          More metrics
        </button>
      </Show>
    </div>
  );
}
