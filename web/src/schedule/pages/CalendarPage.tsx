import { A, createAsync, useNavigate, useSearchParams } from "@solidjs/router";
import { For, Show, createEffect, createMemo, createSignal, onCleanup, onMount } from "solid-js";
import { useCommandModule } from "../../lib/core/commands/solid";
import { registerScheduleCommands, type ScheduleCommandContext } from "../commands";
import { Temporal } from "temporal-polyfill";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { revalidate } from "../../lib/core/cache";
import { useAccount, usePreferences, useSettings } from "../../lib/core/prefs/preferences";
import { deviceTimeZone, today as todayIn } from "../../lib/core/records/dates";
import {
  markDone,
  markSkipped,
  moveBack,
  moveOccurrence,
  occurrenceChunk,
  scheduleKeys,
  todayFeed,
  useClientToday,
  withPending,
} from "../data";
import { calendarEvents, eventsByDay, isTimed, type CalendarEvent } from "../events";
import {
  findConflicts,
  fitItIn,
  freeGaps,
  guidanceLabel,
  lengthText,
  rangeOf,
  type Conflict,
  type Span,
  type Suggestion,
} from "../guidance";
import { allDayBars, dayPieces } from "../layout";
import { dayHeat, monthSummary } from "../heat";
import { editLink, moveLink, splitLink } from "../links";
import { time12 } from "../wording";
import {
  chunks,
  daysOf,
  focusDay,
  hourLabel,
  isViewId,
  step,
  viewRange,
  viewTitle,
  type ViewId,
} from "../views";
import { builtInSource, hiddenSources, providerLabels, setSourceShown } from "../sources";
import { swipeStep } from "../gestures";
import "../schedule.css";

/** The views this page offers, in the switcher's order. */
const shownViews: { id: ViewId; label: string; key: string }[] = [
  { id: "day", label: "Day", key: "1" },
  { id: "week", label: "Week", key: "2" },
  { id: "four-weeks", label: "4 weeks", key: "3" },
  { id: "month", label: "Month", key: "4" },
  { id: "quarter", label: "Quarter", key: "5" },
  { id: "year", label: "Year", key: "6" },
  { id: "agenda", label: "Schedule", key: "7" },
];
const HOUR_PX = 48;
const D = Temporal.PlainDate;

/** /schedule: the calendar of everything planned, with a details panel. */
export function CalendarPage() {
  const prefs = usePreferences();
  const account = useAccount();
  const settings = useSettings();
  const zone = () => prefs().timeZone;
  const weekStart = () => prefs().weekStartDay;
  useClientToday(() => (account()?.timezone ? undefined : todayIn(deviceTimeZone()).toString()));
  const [clock, setClock] = createSignal(Date.now());
  const timer = setInterval(() => setClock(Date.now()), 60000);
  onCleanup(() => clearInterval(timer));
  const today = createMemo(() => {
    clock();
    return todayIn(zone());
  });

  const [search, setSearch] = useSearchParams();
  const navigate = useNavigate();
  const defaultView = (): ViewId =>
    (settings() as { schedule?: { defaultView?: string } }).schedule?.defaultView === "today"
      ? "day"
      : "week";
  const view = (): ViewId => {
    const v = search.view;
    return isViewId(v) && shownViews.some((s) => s.id === v) ? v : defaultView();
  };
  const anchor = (): Temporal.PlainDate => {
    const d = String(search.date ?? "");
    if (/^\d{4}-\d{2}-\d{2}$/.test(d)) {
      try {
        return D.from(d, { overflow: "reject" });
      } catch {
        /* not a real day: today */
      }
    }
    return today();
  };
  const go = (v: ViewId, d: Temporal.PlainDate) =>
    setSearch({ view: v, date: D.compare(d, today()) === 0 ? undefined : d.toString() });

  const range = () => viewRange(view(), anchor(), weekStart());
  const [picked, setPicked] = createSignal<Temporal.PlainDate>();
  const focus = () => focusDay(view(), anchor(), today(), weekStart(), picked());
  const includesToday = () =>
    D.compare(range().from, today()) <= 0 && D.compare(today(), range().to) <= 0;

  // A failed chunk fails the page: a partial calendar would show false free time.
  const loaded = createAsync(async () => {
    try {
      const parts = await Promise.all(
        chunks(range().from, range().to).map((c) =>
          occurrenceChunk(c.from.toString(), c.to.toString()),
        ),
      );
      const feed = includesToday() ? await todayFeed() : undefined;
      return { occurrences: parts.flat(), feed, error: undefined };
    } catch (error) {
      return { occurrences: [], feed: undefined, error };
    }
  });
  const loadError = () => loaded()?.error;
  const events = createMemo(() => {
    const l = loaded();
    if (!l) return [] as CalendarEvent[];
    const hidden = new Set(hiddenSources());
    return calendarEvents(
      l.occurrences.map(withPending),
      zone(),
      l.feed ? { ...l.feed, occurrences: l.feed.occurrences.map(withPending) } : undefined,
    ).filter((e) => !hidden.has(e.sourceId));
  });
  const byDay = createMemo(() => eventsByDay(events()));

  const [selected, setSelected] = createSignal<string>();
  const selectedEvent = () => events().find((e) => e.id === selected());
  const [guidanceOpen, setGuidanceOpen] = createSignal(false);
  const [ghost, setGhost] = createSignal<{
    day: string;
    start: number;
    end: number;
    title: string;
  }>();
  const shownDays = () => daysOf(range()).map(String);
  const conflicts = createMemo(() =>
    findConflicts(shownDays(), byDay(), zone(), clock(), today().toString()),
  );
  const select = (id: string | undefined) => {
    setGuidanceOpen(false);
    setSelected(id);
  };
  const showSuggestion = (c: Conflict, sg: Suggestion) => {
    if (sg.start === undefined || sg.end === undefined) return;
    const day = Temporal.Instant.fromEpochMilliseconds(sg.start)
      .toZonedDateTimeISO(zone())
      .toPlainDate();
    const title = events().find((e) => e.id === sg.eventId)?.title ?? "Keep free";
    setGhost({ day: day.toString(), start: sg.start, end: sg.end, title });
    const shown = (view() === "day" || view() === "week") && shownDays().includes(day.toString());
    if (!shown) go(view() === "week" ? "week" : "day", day);
    if (window.innerWidth < 768) setGuidanceOpen(false);
    void c;
  };

  const title = () => viewTitle(view(), anchor(), weekStart());
  const todayShown = () =>
    view() === "month"
      ? anchor().month === today().month && anchor().year === today().year
      : includesToday();

  registerScheduleCommands();
  useCommandModule("schedule", (): ScheduleCommandContext => ({
    step: (direction) => go(view(), step(view(), anchor(), direction)),
    goToday: () => go(view(), today()),
    switchView: (v) => switchView(v),
    addTask: () => navigate(addTaskHref()),
    openGuidance: () => {
      setSelected(undefined);
      setGuidanceOpen(true);
    },
  }));

  let touch: { x: number; y: number; t: number } | undefined;
  const touchStart = (e: PointerEvent) => {
    if (e.pointerType === "touch") touch = { x: e.clientX, y: e.clientY, t: e.timeStamp };
  };
  const touchEnd = (e: PointerEvent) => {
    if (e.pointerType !== "touch" || !touch) return;
    const direction = swipeStep(e.clientX - touch.x, e.clientY - touch.y, e.timeStamp - touch.t);
    touch = undefined;
    if (direction) go(view(), step(view(), anchor(), direction));
  };

  const switchView = (v: ViewId) => {
    const keep = view() === "day" || view() === "week" || view() === "agenda";
    go(v, keep ? anchor() : focus());
  };

  const addTaskHref = () => {
    const day =
      view() === "day"
        ? anchor()
        : view() === "month"
          ? focus()
          : includesToday()
            ? today()
            : range().from;
    return D.compare(day, today()) > 0
      ? `/schedule/create?kind=task&startsOn=${day}`
      : "/schedule/create?kind=task";
  };

  return (
    <div class="page schedule-page">
      <div class="calendar-head">
        <h1>
          {title()}
          <Show
            when={
              (view() === "day" || view() === "week" || view() === "agenda") &&
              range().from.year === range().to.year
            }
          >
            <span class="muted"> {range().from.year}</span>
          </Show>
        </h1>
        <div class="schedule-toolbar" role="toolbar" aria-label="Calendar">
          <button
            type="button"
            class="button"
            aria-label="Previous"
            onClick={() => go(view(), step(view(), anchor(), -1))}
          >
            ‹
          </button>
          <button
            type="button"
            class="button"
            disabled={todayShown()}
            onClick={() => go(view(), today())}
          >
            Today
          </button>
          <button
            type="button"
            class="button"
            aria-label="Next"
            onClick={() => go(view(), step(view(), anchor(), 1))}
          >
            ›
          </button>
          <For each={shownViews}>
            {(v) => (
              <button
                type="button"
                class="button"
                aria-pressed={view() === v.id}
                onClick={() => switchView(v.id)}
              >
                {v.label}
              </button>
            )}
          </For>
          <button
            type="button"
            class="button"
            aria-pressed={guidanceOpen()}
            onClick={() => {
              setSelected(undefined);
              setGuidanceOpen((o) => !o);
            }}
          >
            {guidanceLabel(conflicts())}
          </button>
          <details class="calendars-popover">
            <summary class="button">Calendars</summary>
            <div class="calendars-list">
              <label class="calendars-row">
                <input
                  type="checkbox"
                  checked={!hiddenSources().includes(builtInSource.id)}
                  onChange={(e) => setSourceShown(builtInSource.id, e.currentTarget.checked)}
                />
                {builtInSource.name}{" "}
                <span class="muted">{providerLabels[builtInSource.provider]}</span>
              </label>
              <p class="muted">Syncing Google, Apple and Outlook calendars is coming.</p>
            </div>
          </details>
          <A class="button primary" href={addTaskHref()}>
            Add task
          </A>
          <A class="button" href="/schedule/create">
            New schedule
          </A>
          <A class="button" href="/schedule/all">
            All schedules
          </A>
        </div>
      </div>
      <Show when={loadError()}>
        {(e) => (
          <div role="alert" class="page-failure">
            <p>Could not load the schedule: {displayMessage(e())}</p>
            <button
              type="button"
              class="button"
              onClick={() => void revalidate([scheduleKeys.occurrences, scheduleKeys.today])}
            >
              Retry
            </button>
          </div>
        )}
      </Show>
      <div class="calendar-body">
        <div class="calendar-main" onPointerDown={touchStart} onPointerUp={touchEnd}>
          <Show when={view() === "day" || view() === "week"}>
            <TimeGrid
              days={daysOf(range()).map(String)}
              byDay={byDay()}
              events={events()}
              zone={zone()}
              today={today().toString()}
              now={clock()}
              ghost={ghost()}
              onSelect={select}
            />
          </Show>
          <Show when={view() === "quarter" || view() === "year"}>
            <HeatView
              view={view()}
              weekStart={weekStart()}
              range={range()}
              focus={focus()}
              byDay={byDay()}
              conflicts={conflicts()}
              onPick={(d) => setPicked(d)}
              onOpen={(d) => go("day", d)}
              onSelect={select}
            />
          </Show>
          <Show when={view() === "month" || view() === "four-weeks"}>
            <MonthGrid
              view={view()}
              days={daysOf(range())}
              anchor={anchor()}
              focus={focus()}
              byDay={byDay()}
              onPick={(d) => setPicked(d)}
              onOpen={(d) => go("day", d)}
              onSelect={select}
            />
          </Show>
          <Show when={view() === "agenda"}>
            <Agenda
              days={shownDays()}
              byDay={byDay()}
              zone={zone()}
              today={today().toString()}
              now={clock()}
              onSelect={select}
            />
          </Show>
        </div>
        <Show when={selectedEvent()} keyed>
          {(e) => <Details event={e} onClose={() => setSelected(undefined)} />}
        </Show>
        <Show when={guidanceOpen()}>
          <Guidance
            conflicts={conflicts()}
            events={events()}
            zone={zone()}
            onShow={showSuggestion}
            onMoved={() => setGhost(undefined)}
            onClose={() => setGuidanceOpen(false)}
          />
        </Show>
      </div>
    </div>
  );
}

const timeText = (e: CalendarEvent) =>
  e.plan?.timeOfDay && isTimed(e) ? time12(e.plan.timeOfDay) : "Any time";

function TimeGrid(props: {
  days: string[];
  byDay: Map<string, CalendarEvent[]>;
  events: CalendarEvent[];
  zone: string;
  today: string;
  now: number;
  ghost?: { day: string; start: number; end: number; title: string };
  onSelect: (id: string) => void;
}) {
  let scroller: HTMLDivElement | undefined;
  const [allRows, setAllRows] = createSignal(false);
  const allBars = () => allDayBars(props.days, props.events);
  const rowCount = () => allBars().reduce((n, b) => Math.max(n, b.row + 1), 0);
  const bars = () => (allRows() ? allBars() : allBars().filter((b) => b.row < 3));
  const columns = () => `4rem repeat(${props.days.length}, minmax(7rem, 1fr))`;
  const pieces = (day: string) => dayPieces(day, props.byDay.get(day) ?? [], props.zone);
  const nowMinutes = () => {
    const z = Temporal.Instant.fromEpochMilliseconds(props.now).toZonedDateTimeISO(props.zone);
    return z.hour * 60 + z.minute;
  };
  createEffect(() => {
    const tops = props.days.flatMap((d) => pieces(d).map((p) => p.top));
    let target = tops.length ? Math.min(...tops) - 30 : 420;
    if (props.days.includes(props.today) && scroller) {
      const visible = scroller.clientHeight / (HOUR_PX / 60);
      target = Math.max(target, nowMinutes() + 120 - visible);
      target = Math.min(target, nowMinutes() - 60);
    }
    target = Math.max(0, Math.min(1020, target));
    queueMicrotask(() => scroller?.scrollTo({ top: (target / 60) * HOUR_PX }));
  });
  const dayHead = (d: string) =>
    D.from(d).toLocaleString("en-US", { weekday: "short", month: "short", day: "numeric" });
  return (
    <div class="grid-wrap" ref={scroller}>
      <div class="grid" style={{ "grid-template-columns": columns() }}>
        <div class="grid-day-head" />
        <For each={props.days}>
          {(d) => (
            <div class="grid-day-head" classList={{ today: d === props.today }}>
              {dayHead(d)}
            </div>
          )}
        </For>
        <div>
          <Show when={rowCount() > 3}>
            <button type="button" class="button small" onClick={() => setAllRows((v) => !v)}>
              {allRows() ? "Less" : `+${rowCount() - 3}`}
            </button>
          </Show>
        </div>
        <div
          class="bars"
          style={{
            "grid-column": `2 / span ${props.days.length}`,
            "grid-template-columns": `repeat(${props.days.length}, minmax(0, 1fr))`,
          }}
        >
          <For each={bars()}>
            {(b) => (
              <button
                type="button"
                class="bar"
                classList={{ done: !!b.event.plan?.done, struck: !!b.event.plan?.skipped }}
                style={{
                  "grid-column": `${b.column + 1} / span ${b.span}`,
                  "grid-row": String(b.row + 1),
                }}
                onClick={() => props.onSelect(b.event.id)}
              >
                {b.event.title}
              </button>
            )}
          </For>
        </div>
        <div class="grid-hours" style={{ height: `${24 * HOUR_PX}px` }}>
          <For each={Array.from({ length: 24 }, (_, h) => h)}>
            {(h) => (
              <span class="grid-hour" style={{ top: `${h * HOUR_PX}px` }}>
                {hourLabel(h)}
              </span>
            )}
          </For>
        </div>
        <For each={props.days}>
          {(d) => (
            <div
              class="grid-col"
              style={{ height: `${24 * HOUR_PX}px`, "--hour": `${HOUR_PX}px` }}
              data-day={d}
            >
              <Show when={d === props.today}>
                <div
                  class="now-line"
                  style={{ top: `${(nowMinutes() / 60) * HOUR_PX}px` }}
                  aria-hidden="true"
                />
              </Show>
              <Show when={props.ghost?.day === d && props.ghost} keyed>
                {(g) => {
                  const minutes = (ms: number) => {
                    const z = Temporal.Instant.fromEpochMilliseconds(ms).toZonedDateTimeISO(
                      props.zone,
                    );
                    return z.hour * 60 + z.minute;
                  };
                  return (
                    <div
                      class="grid-piece ghost"
                      style={{
                        top: `${(minutes(g.start) / 60) * HOUR_PX}px`,
                        height: `${(Math.max(25, minutes(g.end) - minutes(g.start)) / 60) * HOUR_PX}px`,
                        left: "0",
                        width: "100%",
                      }}
                    >
                      {g.title}
                    </div>
                  );
                }}
              </Show>
              <For each={pieces(d)}>
                {(p) => (
                  <button
                    type="button"
                    class="grid-piece"
                    classList={{ done: !!p.event.plan?.done, struck: !!p.event.plan?.skipped }}
                    data-top={p.top}
                    style={{
                      top: `${(p.top / 60) * HOUR_PX}px`,
                      height: `${((p.bottom - p.top) / 60) * HOUR_PX}px`,
                      left: `${p.left * 100}%`,
                      width: `${p.width * 100}%`,
                    }}
                    onClick={() => props.onSelect(p.event.id)}
                  >
                    <strong>{p.event.title}</strong>{" "}
                    {p.bottom - p.top >= 40 ? timeText(p.event) : ""}
                  </button>
                )}
              </For>
            </div>
          )}
        </For>
      </div>
    </div>
  );
}

function MonthGrid(props: {
  view: ViewId;
  days: Temporal.PlainDate[];
  anchor: Temporal.PlainDate;
  focus: Temporal.PlainDate;
  byDay: Map<string, CalendarEvent[]>;
  onPick: (d: Temporal.PlainDate) => void;
  onOpen: (d: Temporal.PlainDate) => void;
  onSelect: (id: string) => void;
}) {
  const focusEvents = () => props.byDay.get(props.focus.toString()) ?? [];
  return (
    <div>
      <div class="month-grid" role="grid" aria-label="Month">
        <For each={props.days}>
          {(d) => {
            const list = () => props.byDay.get(d.toString()) ?? [];
            return (
              <button
                type="button"
                class="month-cell"
                classList={{
                  outside: d.month !== props.anchor.month,
                  focus: D.compare(d, props.focus) === 0,
                }}
                aria-label={`${d.toLocaleString("en-US", { weekday: "long", month: "long", day: "numeric" })}, ${list().length} planned`}
                onClick={() => props.onPick(d)}
                onDblClick={() => props.onOpen(d)}
              >
                <span class="day-number">{d.day}</span>
                <For each={list().slice(0, 3)}>{(e) => <span class="chip">{e.title}</span>}</For>
                <Show when={list().length > 3}>
                  <span class="chip">+{list().length - 3}</span>
                </Show>
              </button>
            );
          }}
        </For>
      </div>
      <section class="agenda-day" aria-label="Focus day">
        <h2>
          {props.focus.toLocaleString("en-US", { weekday: "long", month: "long", day: "numeric" })}
        </h2>
        <EventList events={focusEvents()} onSelect={props.onSelect} />
      </section>
    </div>
  );
}

function HeatView(props: {
  view: ViewId;
  weekStart: number;
  range: { from: Temporal.PlainDate; to: Temporal.PlainDate };
  focus: Temporal.PlainDate;
  byDay: Map<string, CalendarEvent[]>;
  conflicts: Conflict[];
  onPick: (d: Temporal.PlainDate) => void;
  onOpen: (d: Temporal.PlainDate) => void;
  onSelect: (id: string) => void;
}) {
  const months = () => {
    const out: Temporal.PlainDate[] = [];
    for (let m = props.range.from; D.compare(m, props.range.to) <= 0; m = m.add({ months: 1 }))
      out.push(m);
    return out;
  };
  const flagged = () =>
    new Set(props.conflicts.filter((c) => c.severity !== "low").map((c) => c.date));
  const focusEvents = () => props.byDay.get(props.focus.toString()) ?? [];
  return (
    <div>
      <div class="heat-months">
        <For each={months()}>
          {(m) => {
            const days = () => daysOf({ from: m, to: m.add({ months: 1 }).subtract({ days: 1 }) });
            const summary = () => {
              const heats = days().map((d) => dayHeat(props.byDay.get(d.toString()) ?? []));
              const n = props.conflicts.filter(
                (c) => c.severity !== "low" && c.date.startsWith(m.toString().slice(0, 7)),
              ).length;
              return monthSummary(
                heats.reduce((a, h) => a + h.count, 0),
                heats.reduce((a, h) => a + h.minutes, 0),
                n,
              );
            };
            return (
              <section class="heat-month">
                <h2>{m.toLocaleString("en-US", { month: "long" })}</h2>
                <Show when={props.view === "quarter"}>
                  <p class="muted">{summary()}</p>
                </Show>
                <div class="heat-grid">
                  <For each={days()}>
                    {(d) => {
                      const h = () => dayHeat(props.byDay.get(d.toString()) ?? []);
                      return (
                        <button
                          type="button"
                          class="heat-cell"
                          classList={{ strong: h().strong, focus: D.compare(d, props.focus) === 0 }}
                          style={{
                            "--shade": String(h().shade),
                            "grid-column-start":
                              d.day === 1
                                ? String(((d.dayOfWeek - props.weekStart + 7) % 7) + 1)
                                : undefined,
                          }}
                          aria-label={`${d.toLocaleString("en-US", { month: "long", day: "numeric" })}: ${h().count} planned`}
                          onClick={() => props.onPick(d)}
                          onDblClick={() => props.onOpen(d)}
                        >
                          {d.day}
                          <Show when={flagged().has(d.toString())}>
                            <span class="heat-dot" aria-hidden="true" />
                          </Show>
                        </button>
                      );
                    }}
                  </For>
                </div>
              </section>
            );
          }}
        </For>
      </div>
      <section class="agenda-day" aria-label="Focus day">
        <h2>
          {props.focus.toLocaleString("en-US", { weekday: "long", month: "long", day: "numeric" })}
        </h2>
        <EventList events={focusEvents()} onSelect={props.onSelect} />
      </section>
    </div>
  );
}

function EventRow(props: { event: CalendarEvent; onSelect: (id: string) => void }) {
  const e = () => props.event;
  return (
    <button
      type="button"
      class="agenda-item"
      classList={{ done: !!e().plan?.done, struck: !!e().plan?.skipped }}
      onClick={() => props.onSelect(e().id)}
    >
      <span class="when">{timeText(e())}</span>
      <span class="what">{e().title}</span>
      <Show when={e().plan?.done}>
        <span class="badge">Done</span>
      </Show>
      <Show when={e().plan?.skipped}>
        <span class="badge">Skipped</span>
      </Show>
    </button>
  );
}

function EventList(props: { events: CalendarEvent[]; onSelect: (id: string) => void }) {
  return (
    <Show when={props.events.length} fallback={<p class="muted">Nothing planned.</p>}>
      <ul class="agenda-list">
        <For each={props.events}>
          {(e) => (
            <li>
              <button
                type="button"
                class="agenda-item"
                classList={{ done: !!e.plan?.done, struck: !!e.plan?.skipped }}
                onClick={() => props.onSelect(e.id)}
              >
                <span class="when">{timeText(e)}</span>
                <span class="what">{e.title}</span>
                <Show when={e.plan?.done}>
                  <span class="badge">Done</span>
                </Show>
                <Show when={e.plan?.skipped}>
                  <span class="badge">Skipped</span>
                </Show>
              </button>
            </li>
          )}
        </For>
      </ul>
    </Show>
  );
}

type AgendaRow = { event: CalendarEvent } | { gap: Span };

/**
 * A day's list: its events, and from today on each free gap of an hour or more placed before
 * the first timed event that starts at or after the gap's end.
 */
function agendaRows(events: CalendarEvent[], gaps: Span[]): AgendaRow[] {
  const rows: AgendaRow[] = [];
  const left = gaps.filter((g) => g.end - g.start >= 3600000);
  for (const e of events) {
    if (isTimed(e)) {
      while (left.length && e.start >= left[0].end) rows.push({ gap: left.shift()! });
    }
    rows.push({ event: e });
  }
  for (const g of left) rows.push({ gap: g });
  return rows;
}

function Agenda(props: {
  days: string[];
  byDay: Map<string, CalendarEvent[]>;
  zone: string;
  today: string;
  now: number;
  onSelect: (id: string) => void;
}) {
  const withEvents = () => props.days.filter((d) => (props.byDay.get(d) ?? []).length > 0);
  const gapsOf = (d: string) =>
    d < props.today ? [] : freeGaps(d, props.byDay.get(d) ?? [], props.zone, props.now);
  return (
    <Show
      when={withEvents().length}
      fallback={<p class="muted">Nothing planned in these 30 days.</p>}
    >
      <For each={withEvents()}>
        {(d) => {
          const events = () => props.byDay.get(d) ?? [];
          const fits = () => (d < props.today ? new Map() : fitItIn(events(), gapsOf(d)));
          return (
            <section class="agenda-day">
              <h2>
                {D.from(d).toLocaleString("en-US", {
                  weekday: "long",
                  month: "long",
                  day: "numeric",
                })}
              </h2>
              <ul class="agenda-list">
                <For each={agendaRows(events(), gapsOf(d))}>
                  {(row) =>
                    "gap" in row ? (
                      <li class="free-gap">
                        Free {rangeOf(row.gap, props.zone)},{" "}
                        {lengthText(Math.round((row.gap.end - row.gap.start) / 60000))}
                      </li>
                    ) : (
                      <li>
                        <EventRow event={row.event} onSelect={props.onSelect} />
                        <Show when={fits().has(row.event.id)}>
                          <p class="fit-in">
                            {fits().get(row.event.id)
                              ? `When to fit it in: ${rangeOf(fits().get(row.event.id)!, props.zone)}`
                              : "No free time left"}
                          </p>
                        </Show>
                      </li>
                    )
                  }
                </For>
              </ul>
            </section>
          );
        }}
      </For>
    </Show>
  );
}

function Guidance(props: {
  conflicts: Conflict[];
  events: CalendarEvent[];
  zone: string;
  onShow: (c: Conflict, s: Suggestion) => void;
  onMoved: () => void;
  onClose: () => void;
}) {
  const [busy, setBusy] = createSignal<string>();
  const [errors, setErrors] = createSignal<ReadonlyMap<string, string>>(new Map());
  const apply = async (c: Conflict, sg: Suggestion, key: string) => {
    const e = props.events.find((x) => x.id === sg.eventId);
    if (!e?.plan || sg.start === undefined) return;
    const z = Temporal.Instant.fromEpochMilliseconds(sg.start).toZonedDateTimeISO(props.zone);
    const time = `${String(z.hour).padStart(2, "0")}:${String(z.minute).padStart(2, "0")}`;
    setBusy(key);
    setErrors((m) => {
      const n = new Map(m);
      n.delete(key);
      return n;
    });
    try {
      await moveOccurrence(
        e.plan.scheduleId,
        e.plan.originalDate,
        z.toPlainDate().toString(),
        time,
      );
      props.onMoved();
    } catch (error) {
      if (!isQuiet(error)) setErrors((m) => new Map(m).set(key, displayMessage(error)));
    } finally {
      setBusy(undefined);
    }
    void c;
  };
  return (
    <aside class="calendar-panel" aria-labelledby="schedule-guidance-title">
      <h2 id="schedule-guidance-title">Guidance</h2>
      <Show when={props.conflicts.length} fallback={<p>No conflicts in these days.</p>}>
        <ul class="agenda-list">
          <For each={props.conflicts}>
            {(c) => (
              <li class="guidance-item">
                <h3>{c.title}</h3>
                <p>{c.detail}</p>
                <For each={c.suggestions}>
                  {(sg, i) => {
                    const key = `${c.id}:${i()}`;
                    const e = () => props.events.find((x) => x.id === sg.eventId);
                    return (
                      <div class="guidance-suggestion">
                        <p>{sg.label}</p>
                        <Show when={sg.kind !== "respond"}>
                          <div class="panel-actions">
                            <button
                              type="button"
                              class="button small"
                              onClick={() => props.onShow(c, sg)}
                            >
                              Show
                            </button>
                            <Show when={sg.kind === "move" && e()?.plan}>
                              <button
                                type="button"
                                class="button small primary"
                                disabled={busy() === key}
                                onClick={() => void apply(c, sg, key)}
                              >
                                {busy() === key
                                  ? "Moving…"
                                  : e()?.recurring
                                    ? "Move this one"
                                    : "Move it"}
                              </button>
                            </Show>
                          </div>
                        </Show>
                        <Show when={errors().get(key)}>
                          <p role="alert" class="field-error">
                            {errors().get(key)}
                          </p>
                        </Show>
                      </div>
                    );
                  }}
                </For>
              </li>
            )}
          </For>
        </ul>
      </Show>
      <button type="button" class="button small" onClick={props.onClose}>
        Close
      </button>
    </aside>
  );
}

function Details(props: { event: CalendarEvent; onClose: () => void }) {
  const p = () => props.event.plan!;
  const [error, setError] = createSignal<string>();
  let heading: HTMLHeadingElement | undefined;
  onMount(() => heading?.focus());
  const run = async (verb: string, action: () => Promise<unknown>) => {
    setError(undefined);
    try {
      await action();
    } catch (e) {
      if (!isQuiet(e)) setError(`Could not ${verb}: ${displayMessage(e)}`);
    }
  };
  const movedText = () => {
    if (!p().moved) return undefined;
    if (p().date === p().originalDate) return "Moved from its usual time.";
    return `Moved from ${D.from(p().originalDate).toLocaleString("en-US", { weekday: "long", month: "short", day: "numeric" })}.`;
  };
  const when = () =>
    `${D.from(props.event.startDate).toLocaleString("en-US", { weekday: "long", month: "long", day: "numeric" })} · ${timeText(props.event)}`;
  return (
    <aside class="calendar-panel" aria-labelledby="schedule-details-title">
      <h2 id="schedule-details-title" tabindex="-1" ref={heading}>
        {props.event.title}
      </h2>
      <p>{when()}</p>
      <Show when={p().carriedFrom}>
        <p>
          From{" "}
          {D.from(p().carriedFrom!).toLocaleString("en-US", { month: "short", day: "numeric" })}
        </p>
      </Show>
      <p>
        <Show when={p().done}>
          <span class="badge">Done</span>{" "}
        </Show>
        <Show when={p().skipped}>
          <span class="badge">Skipped</span>
        </Show>
      </p>
      <p>
        <A href={p().href}>{p().kindLabel}</A>
        {p().subject ? ` · ${p().subject}` : ""}
      </p>
      <Show when={movedText()}>
        <p>
          {movedText()}{" "}
          <button
            type="button"
            class="button small"
            onClick={() => void run("move back", () => moveBack(p().scheduleId, p().originalDate))}
          >
            Move back
          </button>
        </p>
      </Show>
      <div class="panel-actions">
        <button
          type="button"
          class="button primary"
          onClick={() =>
            void run(p().done ? "mark not done" : "mark done", () =>
              markDone(p().scheduleId, p().originalDate, !p().done),
            )
          }
        >
          {p().done ? "Mark not done" : "Mark done"}
        </button>
        <Show when={!p().done}>
          <button
            type="button"
            class="button"
            onClick={() =>
              void run(p().skipped ? "unskip" : "skip", () =>
                markSkipped(p().scheduleId, p().originalDate, !p().skipped),
              )
            }
          >
            {p().skipped ? "Unskip" : "Skip"}
          </button>
        </Show>
      </div>
      <div class="panel-actions">
        <A
          class="button small"
          href={moveLink({
            scheduleId: p().scheduleId,
            originalDate: p().originalDate,
            date: p().date,
            timeOfDay: p().timeOfDay,
          })}
        >
          {props.event.recurring && p().kind !== "task" ? "Only this one" : "Move"}
        </A>
        <Show when={props.event.recurring}>
          <A class="button small" href={splitLink(p().scheduleId, p().originalDate)}>
            This and following
          </A>
        </Show>
        <A class="button small" href={editLink(p().scheduleId)}>
          {props.event.recurring ? "All of them" : "Edit"}
        </A>
      </div>
      <Show when={error()}>
        <p role="alert" class="field-error">
          {error()}
        </p>
      </Show>
      <button type="button" class="button small" onClick={props.onClose}>
        Close
      </button>
    </aside>
  );
}
