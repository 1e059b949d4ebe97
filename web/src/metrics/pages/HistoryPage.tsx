import { A, createAsync, useParams, useSearchParams } from "@solidjs/router";
import { createEffect, createSignal, For, Show } from "solid-js";
import { Temporal } from "temporal-polyfill";
import { displayMessage, orUndefinedIfNotFound } from "../../lib/core/api/errors";
import { usePreferences } from "../../lib/core/prefs/preferences";
import { showToast } from "../../lib/core/shell/toasts";
import { deleteEntry, entriesPage, metricById } from "../data";
import { formatValue } from "../format";
import { MetricMissing } from "./MetricFormPage";
import type { Entry, Metric } from "../types";
import "../metrics.css";

/** /metrics/:metricId/logs: the entries, newest or oldest first, within a range of days. */
export default function HistoryPage() {
  const params = useParams();
  const loaded = createAsync(
    async () => (await orUndefinedIfNotFound(metricById(params.metricId!))) ?? ("missing" as const),
  );
  return (
    <Show when={loaded()} keyed>
      {(m) => (m === "missing" ? <MetricMissing /> : <History metric={m} />)}
    </Show>
  );
}

function History(props: { metric: Metric }) {
  const m = props.metric;
  const prefs = usePreferences();
  const [search, setSearch] = useSearchParams();
  const text = (k: string) => (typeof search[k] === "string" ? (search[k] as string) : "");
  const [from, setFrom] = createSignal(text("from"));
  const [to, setTo] = createSignal(text("to"));
  const [order, setOrder] = createSignal<"asc" | "desc">(text("order") === "asc" ? "asc" : "desc");
  const midnight = (day: string) =>
    Temporal.PlainDate.from(day)
      .toZonedDateTime({ timeZone: prefs().timeZone })
      .toInstant()
      .toString({ fractionalSecondDigits: 3 });
  const fromInstant = () => (text("from") ? midnight(text("from")) : undefined);
  const toInstant = () =>
    text("to")
      ? midnight(Temporal.PlainDate.from(text("to")).add({ days: 1 }).toString())
      : undefined;
  const first = createAsync(() =>
    entriesPage(m.id, text("order") === "asc" ? "asc" : "desc", fromInstant(), toInstant()),
  );
  const [items, setItems] = createSignal<Entry[]>([]);
  const [cursor, setCursor] = createSignal<string | null>(null);
  createEffect(() => {
    const p = first();
    if (!p) return;
    setItems(p.items);
    setCursor(p.nextCursor);
  });
  const more = async () => {
    const p = await entriesPage(m.id, order(), fromInstant(), toInstant(), cursor() ?? undefined);
    setItems((l) => [...l, ...p.items]);
    setCursor(p.nextCursor);
  };
  const dayOf = (e: Entry) =>
    Temporal.Instant.from(e.occurredAt)
      .toZonedDateTimeISO(prefs().timeZone)
      .toPlainDate()
      .toString();
  const remove = async (e: Entry) => {
    const before = items();
    setItems(before.filter((x) => x.id !== e.id));
    try {
      await deleteEntry(m.id, e.id);
    } catch (error) {
      setItems(before);
      showToast({
        region: "notifications",
        text: `Could not delete entry: ${displayMessage(error)}`,
      });
    }
  };
  const filtered = () => !!(text("from") || text("to"));
  const range = () =>
    text("from") && text("to")
      ? `from ${text("from")} to ${text("to")}`
      : text("from")
        ? `from ${text("from")}`
        : `until ${text("to")}`;

  return (
    <div class="page">
      <A class="back-link" href={`/metrics/${m.id}`}>
        {m.name}
      </A>
      <h1>History</h1>
      <form
        class="history-filters"
        onSubmit={(ev) => {
          ev.preventDefault();
          setSearch({
            from: from() || undefined,
            to: to() || undefined,
            order: order() === "asc" ? "asc" : undefined,
          });
        }}
      >
        <div class="field">
          <label for="history-from">From</label>
          <input
            id="history-from"
            type="date"
            value={from()}
            onInput={(e) => setFrom(e.currentTarget.value)}
          />
        </div>
        <div class="field">
          <label for="history-to">To</label>
          <input
            id="history-to"
            type="date"
            value={to()}
            onInput={(e) => setTo(e.currentTarget.value)}
          />
        </div>
        <div class="field">
          <label for="history-order">Order</label>
          <select
            id="history-order"
            value={order()}
            onChange={(e) => setOrder(e.currentTarget.value as "asc" | "desc")}
          >
            <option value="desc">Newest first</option>
            <option value="asc">Oldest first</option>
          </select>
        </div>
        <button type="submit" class="button">
          Apply
        </button>
        <button
          type="button"
          class="button"
          onClick={() => {
            setFrom("");
            setTo("");
            setOrder("desc");
            setSearch({ from: undefined, to: undefined, order: undefined });
          }}
        >
          Clear
        </button>
      </form>
      <Show when={first() && items().length === 0}>
        <Show when={filtered()} fallback={<p class="empty">Nothing logged yet.</p>}>
          <p class="empty">No entries {range()}.</p>
          <A href={`/metrics/${m.id}/logs`}>Show all entries</A>
        </Show>
      </Show>
      <ul class="history-rows">
        <For each={items()}>
          {(e) => (
            <li>
              <span>
                {formatValue(e.value, m.unit)}, logged {dayOf(e)}
                <Show when={e.note}>
                  <span class="muted"> — {e.note}</span>
                </Show>
              </span>
              <A
                class="button small"
                href={`/metrics/${m.id}/logs/${e.id}/edit`}
                aria-label={`Edit entry from ${dayOf(e)}`}
              >
                Edit
              </A>
              <button
                type="button"
                class="button small danger"
                aria-label={`Delete entry from ${dayOf(e)}`}
                onClick={() => void remove(e)}
              >
                Delete
              </button>
            </li>
          )}
        </For>
      </ul>
      <Show when={cursor()}>
        <button type="button" class="button" onClick={() => void more()}>
          More entries
        </button>
      </Show>
    </div>
  );
}
