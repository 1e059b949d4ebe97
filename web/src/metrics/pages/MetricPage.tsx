import { A, createAsync, useNavigate, useParams } from "@solidjs/router";
import { createMemo, onCleanup, Show } from "solid-js";
import { Temporal } from "temporal-polyfill";
import { orUndefinedIfNotFound } from "../../lib/core/api/errors";
import { usePreferences } from "../../lib/core/prefs/preferences";
import { SetGoalButton } from "../../goals/SetGoalButton";
import { newScheduleLink } from "../../schedule/links";
import { HeatMap, heatWindow } from "../../ui/charts";
import { allowedValues, formatValue } from "../format";
import { metricById, metricDays } from "../data";
import { coverage, dayCount, daysAgo, percent, recentAverage, summarise } from "../summary";
import { useToday } from "../../ui/records";
import { setCurrentMetric } from "../commands";
import { MetricMissing } from "./MetricFormPage";
import type { DailyValue, Metric } from "../types";
import "../metrics.css";

/** /metrics/:metricId: the summary, the year heat map and the links to log and history. */
export default function MetricPage() {
  const params = useParams();
  const loaded = createAsync(
    async () => (await orUndefinedIfNotFound(metricById(params.metricId!))) ?? ("missing" as const),
  );
  return (
    <Show when={loaded()} keyed>
      {(m) => (m === "missing" ? <MetricMissing /> : <MetricSummary metric={m} />)}
    </Show>
  );
}

function Stat(props: { label: string; value: string }) {
  return (
    <div>
      <dt>{props.label}</dt>
      <dd>{props.value}</dd>
    </div>
  );
}

function MetricSummary(props: { metric: Metric }) {
  const m = props.metric;
  const navigate = useNavigate();
  const prefs = usePreferences();
  const today = useToday();
  setCurrentMetric(m.id);
  onCleanup(() => setCurrentMetric(undefined));
  const days = createAsync(() => metricDays(m.id));
  const s = createMemo(() => summarise(days() ?? [], today()));
  const isBool = m.unit.kind === "boolean";
  const isLikert = m.unit.kind === "likert";
  const fmt = (v: number | undefined) => (v === undefined ? "—" : formatValue(v, m.unit));
  const monthDays = createMemo(() => {
    const first = Temporal.PlainDate.from(today()).with({ day: 1 }).toString();
    return (days() ?? []).filter((d) => d.day >= first);
  });
  const month = createMemo(() => summarise(monthDays(), today()));
  const windowStart = () => heatWindow(today(), prefs().weekStartDay, 53)[0]!.day;
  const range = () => {
    if (m.unit.kind !== "percent" && m.unit.kind !== "likert") return undefined;
    const a = allowedValues(m.unit);
    return { min: a.min!, max: a.max! };
  };
  const latest = (): DailyValue | undefined => (days() ?? [])[(days() ?? []).length - 1];
  const ago = (day?: string) => (day ? `${day} (${daysAgo(day, today())})` : "—");

  return (
    <div class="page">
      <A class="back-link" href="/metrics">
        Metrics
      </A>
      <header class="metrics-header">
        <div>
          <h1>{m.name}</h1>
          <Show when={m.archivedAt}>
            <span class="badge">Archived</span>
          </Show>
        </div>
        <div class="row">
          <A class="button primary" href={`/metrics/${m.id}/log`}>
            Log
          </A>
          <A class="button" href={`/metrics/${m.id}/logs`}>
            History
          </A>
          <A class="button" href={`/metrics/${m.id}/edit`}>
            Settings
          </A>
          <SetGoalButton
            prefill={{ source: "metric", metricId: m.id, projectId: m.projectId }}
            goal={m.goal}
          />
          <Show
            when={m.schedule}
            fallback={
              <A class="button" href={newScheduleLink({ kind: "metric", metricId: m.id })}>
                Set Schedule
              </A>
            }
          >
            {(sc) => (
              <A
                class="button"
                href={`/schedule/${sc().id}/edit`}
                aria-label={`View the schedule for ${m.name}`}
              >
                View
              </A>
            )}
          </Show>
        </div>
      </header>
      <Show when={m.description}>
        <p>{m.description}</p>
      </Show>
      <Show when={m.statement}>
        <p class="lead">“{m.statement}”</p>
      </Show>
      <Show when={days()}>
        <Show
          when={(days() ?? []).length > 0}
          fallback={
            <div class="empty">
              <p>Nothing logged yet.</p>
              <A class="button primary" href={`/metrics/${m.id}/log`}>
                Log one
              </A>
            </div>
          }
        >
          <p class="metric-latest">
            <strong>{formatValue(latest()!.value, m.unit)}</strong>{" "}
            <span class="muted">latest, {latest()!.day}</span>
          </p>
          <section class="metric-section" aria-labelledby="metric-year">
            <h2 id="metric-year">Last 53 weeks</h2>
            <HeatMap
              name={m.name}
              days={days() ?? []}
              end={today()}
              weekStart={prefs().weekStartDay}
              range={range()}
              boolean={isBool}
              format={(v) => formatValue(v, m.unit)}
              onOpen={(day) => navigate(`/metrics/${m.id}/log?date=${day}`)}
            />
          </section>
          <section class="metric-section" aria-labelledby="metric-all">
            <h2 id="metric-all">All time</h2>
            <dl class="stat-grid">
              <Stat label="days logged" value={String(s().daysLogged)} />
              <Stat label="first" value={ago(s().first)} />
              <Stat label="latest" value={ago(s().latest)} />
              <Show when={isBool}>
                <Stat label="yes" value={String(s().yes)} />
                <Stat label="yes rate" value={percent(s().yesRate)} />
              </Show>
              <Show when={!isBool && !isLikert}>
                <Stat label="total" value={fmt(s().total)} />
              </Show>
              <Stat label="average" value={isBool ? percent(s().yesRate) : fmt(s().average)} />
              <Show when={!isBool}>
                <Stat
                  label={s().lowest ? `lowest, ${s().lowest!.day}` : "lowest"}
                  value={fmt(s().lowest?.value as number | undefined)}
                />
                <Stat
                  label={s().highest ? `highest, ${s().highest!.day}` : "highest"}
                  value={fmt(s().highest?.value as number | undefined)}
                />
              </Show>
              <Stat label="current streak" value={dayCount(s().currentStreak)} />
              <Stat label="longest streak" value={dayCount(s().longestStreak)} />
            </dl>
          </section>
          <section class="metric-section" aria-labelledby="metric-month">
            <h2 id="metric-month">This month</h2>
            <dl class="stat-grid">
              <Stat label="days logged" value={String(month().daysLogged)} />
              <Show
                when={isBool}
                fallback={
                  <Show when={!isLikert}>
                    <Stat label="total" value={fmt(month().total)} />
                  </Show>
                }
              >
                <Stat label="yes" value={String(month().yes)} />
                <Stat label="yes rate" value={percent(month().yesRate)} />
              </Show>
              <Show when={!isBool}>
                <Stat label="average" value={fmt(month().average)} />
              </Show>
            </dl>
          </section>
          <section class="metric-section" aria-labelledby="metric-trends">
            <h2 id="metric-trends">Trends</h2>
            <dl class="stat-grid">
              <Stat
                label="days logged"
                value={percent(coverage(days() ?? [], windowStart(), today()))}
              />
              <Show when={!isBool}>
                <Stat label="7-day average" value={fmt(recentAverage(days() ?? [], today(), 7))} />
                <Stat
                  label="30-day average"
                  value={fmt(recentAverage(days() ?? [], today(), 30))}
                />
              </Show>
            </dl>
          </section>
        </Show>
      </Show>
    </div>
  );
}
