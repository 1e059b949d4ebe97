import { A } from "@solidjs/router";
import { For, Show, createSignal } from "solid-js";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { useInfiniteList } from "../../lib/core/cache";
import { useAccount, usePreferences } from "../../lib/core/prefs/preferences";
import { deleteOneTexts } from "../../lib/core/records/confirmTexts";
import { deviceTimeZone, today as todayIn } from "../../lib/core/records/dates";
import { confirmAction } from "../../lib/core/shell/confirm";
import { ShowMoreButton } from "../../ui/ShowMore";
import { deleteSchedule, schedulePage, updateSchedule, useClientToday } from "../data";
import { isExpired } from "../expiry";
import { kindLabel } from "../kinds";
import { editLink } from "../links";
import { nextDates } from "../rule";
import type { Schedule } from "../types";
import { wordingWithTime } from "../wording";
import { CalendarExchange } from "./CalendarExchange";
import "../schedule.css";

/** /schedule/all: every schedule by name; archived and expired ones behind the toggle. */
export function AllSchedulesPage() {
  const prefs = usePreferences();
  const account = useAccount();
  useClientToday(() => (account()?.timezone ? undefined : todayIn(deviceTimeZone()).toString()));
  const today = () => todayIn(prefs().timeZone).toString();
  const [past, setPast] = createSignal(false);
  const [q, setQ] = createSignal("");
  const [generation, setGeneration] = createSignal(0);
  const list = useInfiniteList<{ past: boolean; q: string; generation: number }, Schedule>(
    (a, cursor) => schedulePage(a.past ? "past" : "active", a.q, cursor),
    () => ({ past: past(), q: q().trim(), generation: generation() }),
  );
  const [archived, setArchived] = createSignal<ReadonlyMap<string, boolean>>(new Map());
  const [gone, setGone] = createSignal<ReadonlySet<string>>(new Set());
  const [rowError, setRowError] = createSignal<ReadonlyMap<string, string>>(new Map());
  const setError = (id: string, text?: string) =>
    setRowError((m) => {
      const n = new Map(m);
      if (text) n.set(id, text);
      else n.delete(id);
      return n;
    });

  const isArchived = (s: Schedule) => archived().get(s.id) ?? !!s.archivedAt;
  const next = (s: Schedule) => {
    if (s.movedTo && s.freq === "once") return s.movedTo;
    return nextDates(s, 1, today(), prefs().weekStartDay)[0];
  };
  const nextText = (s: Schedule) => {
    const d = next(s);
    if (!d) return undefined;
    return d === today()
      ? "Next: today"
      : `Next: ${new Date(`${d}T12:00:00Z`).toLocaleDateString("en-US", { weekday: "short", month: "short", day: "numeric", timeZone: "UTC" })}`;
  };

  const toggleArchive = async (s: Schedule) => {
    const to = !isArchived(s);
    setError(s.id);
    setArchived((m) => new Map(m).set(s.id, to));
    try {
      await updateSchedule(s.id, { archived: to });
    } catch (e) {
      setArchived((m) => new Map(m).set(s.id, !to));
      if (!isQuiet(e))
        setError(s.id, `Could not ${to ? "archive" : "restore"}: ${displayMessage(e)}`);
    }
  };
  const remove = async (s: Schedule) => {
    setError(s.id);
    if (!(await confirmAction(deleteOneTexts({ kind: "schedule", name: s.name, permanent: true }))))
      return;
    setGone((g) => new Set(g).add(s.id));
    try {
      await deleteSchedule(s.id);
    } catch (e) {
      setGone((g) => {
        const n = new Set(g);
        n.delete(s.id);
        return n;
      });
      if (!isQuiet(e)) setError(s.id, `Could not delete: ${displayMessage(e)}`);
    }
  };
  const shown = () => list.items().filter((s) => !gone().has(s.id));

  return (
    <div class="page schedule-all-page">
      <A class="back-link" href="/schedule">
        Schedule
      </A>
      <h1>All schedules</h1>
      <div class="schedule-toolbar">
        <A class="button primary" href="/schedule/create">
          New schedule
        </A>
        <A class="button" href="/schedule/create?kind=task">
          Add task
        </A>
        <label class="sr-only" for="schedule-search">
          Search schedules
        </label>
        <input
          id="schedule-search"
          type="search"
          placeholder="Search schedules"
          value={q()}
          onInput={(e) => setQ(e.currentTarget.value)}
        />
        <button
          type="button"
          class="button"
          aria-pressed={past()}
          onClick={() => setPast((p) => !p)}
        >
          Archived
        </button>
      </div>
      <Show when={list.error()}>
        {(e) => <p role="alert">Could not load schedules: {displayMessage(e())}</p>}
      </Show>
      <Show when={!list.pending() && shown().length === 0 && !list.error()}>
        <Show when={!past()} fallback={<p>Nothing archived or expired.</p>}>
          <p>Nothing planned yet.</p>
          <p class="muted">A schedule repeats, like "every other Monday"; a task happens once.</p>
        </Show>
      </Show>
      <ul class="schedule-list">
        <For each={shown()}>
          {(s) => (
            <li class="schedule-row">
              <div>
                <h2>{s.name}</h2>
                <p>{wordingWithTime(s, s.timeOfDay)}</p>
                <p class="muted">
                  {kindLabel(s.kind)}
                  {s.subject ? ` · ${s.subject.name}` : ""}
                </p>
                <Show when={!isArchived(s) && !isExpired(s, today()) && nextText(s)}>
                  <p>{nextText(s)}</p>
                </Show>
                <Show when={isArchived(s)}>
                  <span class="badge">Archived</span>
                </Show>
                <Show when={!isArchived(s) && isExpired(s, today())}>
                  <span class="badge">Expired</span>
                </Show>
                <Show when={rowError().get(s.id)}>
                  <p role="alert" class="field-error">
                    {rowError().get(s.id)}
                  </p>
                </Show>
              </div>
              <div class="schedule-row-actions">
                <A class="button small" href={editLink(s.id)} aria-label={`Edit ${s.name}`}>
                  Edit
                </A>
                <button
                  type="button"
                  class="button small"
                  onClick={() => void toggleArchive(s)}
                  aria-label={`${isArchived(s) ? "Restore" : "Archive"} ${s.name}`}
                >
                  {isArchived(s) ? "Restore" : "Archive"}
                </button>
                <button
                  type="button"
                  class="button small danger"
                  onClick={() => void remove(s)}
                  aria-label={`Delete ${s.name}`}
                >
                  Delete
                </button>
              </div>
            </li>
          )}
        </For>
      </ul>
      <Show when={list.hasMore()}>
        <ShowMoreButton
          pending={list.pending()}
          loadMore={list.loadMore}
          prefetchMore={list.prefetchMore}
        />
      </Show>
      <CalendarExchange onImported={() => setGeneration((g) => g + 1)} />
    </div>
  );
}
