import { A, createAsync, useNavigate, useParams } from "@solidjs/router";
import { createSignal, Show } from "solid-js";
import { Temporal } from "temporal-polyfill";
import { displayMessage, orUndefinedIfNotFound } from "../../lib/core/api/errors";
import { usePreferences } from "../../lib/core/prefs/preferences";
import { confirmAction } from "../../lib/core/shell/confirm";
import { Chart, HeatMap, heatWindow } from "../../ui/charts";
import { useToday } from "../../ui/records";
import { deleteGoal, goalById, goalSeries, updateGoal } from "../data";
import { GoalMissing } from "./GoalFormPage";
import {
  daysLeftText,
  formatAmount,
  paceText,
  ruleText,
  statusLabel,
  subjectText,
  valueText,
} from "../wording";
import { wordsOf } from "../words";
import type { Goal } from "../types";
import "../../metrics/metrics.css";

/** Nice duration steps in seconds for a duration chart's ticks. */
const durationSteps = [
  1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400,
];

/** /goals/:goalId. */
export default function GoalPage() {
  const params = useParams();
  const loaded = createAsync(
    async () => (await orUndefinedIfNotFound(goalById(params.goalId!))) ?? ("missing" as const),
  );
  return (
    <Show when={loaded()} keyed>
      {(g) => (g === "missing" ? <GoalMissing /> : <GoalView goal={g} />)}
    </Show>
  );
}

function GoalView(props: { goal: Goal }) {
  const g = props.goal;
  const w = wordsOf(g);
  const navigate = useNavigate();
  const prefs = usePreferences();
  const today = useToday();
  const [error, setError] = createSignal<string>();
  const series = createAsync(() => (g.period ? goalSeries(g.id) : Promise.resolve([])));
  const heatStart = () => heatWindow(today(), prefs().weekStartDay, 53)[0]!.day;
  const yearSeries = createAsync(() =>
    g.period === "day" && g.periodEvery === 1
      ? goalSeries(g.id, heatStart(), today())
      : Promise.resolve([]),
  );
  const s = g.status;
  const lastDay = () =>
    s.periodEnd ? Temporal.PlainDate.from(s.periodEnd).subtract({ days: 1 }).toString() : today();
  const period = g.period;
  const isDuration = g.measure === "duration" || g.metric?.unit.kind === "duration";
  const steps = () => {
    if (!isDuration) return undefined;
    const f = g.measure === "duration" ? 1 : (g.metric?.unit.factor ?? 1);
    return durationSteps.map((x) => x / f);
  };
  const share = () => {
    if (!s.periodEnd) return 0;
    const start = Temporal.PlainDate.from(s.periodStart);
    const total = start.until(s.periodEnd).days;
    return total > 0 ? (start.until(today()).days + 1) / total : 0;
  };
  const pace = () => paceText(w, s, share());

  const archive = async () => {
    setError(undefined);
    try {
      await updateGoal(g.id, { archived: !g.archivedAt });
    } catch (e) {
      setError(`Could not ${g.archivedAt ? "restore" : "archive"} goal: ${displayMessage(e)}`);
    }
  };
  const remove = async () => {
    const ok = await confirmAction({
      title: `Delete “${g.name}”?`,
      body: "This can't be undone. Your logged activity stays.",
      confirm: "Delete",
      cancel: "Cancel",
    });
    if (!ok) return;
    setError(undefined);
    try {
      await deleteGoal(g.id);
      navigate("/goals");
    } catch (e) {
      setError(`Could not delete goal: ${displayMessage(e)}`);
    }
  };
  const dates = () => {
    const parts: string[] = [];
    if (g.startsOn > today()) parts.push(`Starts ${g.startsOn}`);
    if (g.endsOn) parts.push(parts.length ? `, ends ${g.endsOn}` : `Ends ${g.endsOn}`);
    return parts.join("");
  };

  return (
    <div class="page">
      <A class="back-link" href="/goals">
        Goals
      </A>
      <header class="goals-header">
        <div class="row">
          <h1>{g.name}</h1>
          <Show when={g.archivedAt}>
            <span class="badge">Archived</span>
          </Show>
        </div>
        <div class="row">
          <A class="button" href={`/goals/${g.id}/edit`}>
            Edit
          </A>
          <button type="button" class="button" onClick={() => void archive()}>
            {g.archivedAt ? "Restore" : "Archive"}
          </button>
          <button type="button" class="button danger" onClick={() => void remove()}>
            Delete
          </button>
        </div>
      </header>
      <p class="muted">{subjectText(w)}</p>
      <Show when={g.metric}>
        {(m) => (
          <p>
            <A href={`/metrics/${m().id}`}>Progress from {m().name}</A>
          </p>
        )}
      </Show>
      <p>{ruleText(w)}</p>
      <Show when={dates()}>
        <p class="muted">{dates()}</p>
      </Show>
      <Show when={g.notes}>
        <p>{g.notes}</p>
      </Show>
      <section class="card metric-section" aria-label="Status">
        <p>
          <span class="badge">{statusLabel(s, period)}</span>
        </p>
        <p class="goal-value">{valueText(w, s.value)}</p>
        <progress
          class="goal-progress"
          max={100}
          value={Math.round(s.progress * 100)}
          aria-label={`${g.name} progress`}
        />
        <Show when={pace()}>
          <p class="muted">{pace()}</p>
        </Show>
        <Show when={period}>
          <p class="muted">
            This {period}: {s.periodStart} – {lastDay()}
          </p>
        </Show>
      </section>
      <dl class="stat-grid">
        <Show when={period}>
          <div>
            <dt>{period} streak</dt>
            <dd>{s.streak}</dd>
          </div>
          <div>
            <dt>{period}s hit</dt>
            <dd>
              {s.hits}/{s.buckets}
            </dd>
          </div>
        </Show>
        <Show when={s.daysLeft !== null}>
          <div>
            <dt>days left</dt>
            <dd>{daysLeftText(s.daysLeft)}</dd>
          </div>
        </Show>
      </dl>
      <Show when={period && (series() ?? []).length > 0}>
        <section class="metric-section" aria-labelledby="goal-recent">
          <h2 id="goal-recent">{period === "day" ? "Recent days" : `Recent ${period}s`}</h2>
          <Chart
            label={period === "day" ? "Recent days" : `Recent ${period}s`}
            labels={(series() ?? []).map((b) => b.start.slice(5))}
            series={[
              {
                name: g.name,
                kind: "bar",
                values: (series() ?? []).map((b) => b.value),
                faint: (series() ?? []).map((b) => !b.hit),
              },
            ]}
            references={[
              ...(g.targetMin !== null
                ? [{ value: g.targetMin, label: `target ${formatAmount(w, g.targetMin)}` }]
                : []),
              ...(g.targetMax !== null
                ? [{ value: g.targetMax, label: `limit ${formatAmount(w, g.targetMax)}` }]
                : []),
            ]}
            height={160}
            steps={steps()}
            format={(v) => formatAmount(w, v)}
            tooltip={(i) => {
              const b = (series() ?? [])[i]!;
              return `${b.start}: ${b.value === null ? "no data" : formatAmount(w, b.value)}, ${b.hit ? "hit" : "missed"}`;
            }}
          />
        </section>
      </Show>
      <Show when={(yearSeries() ?? []).length > 0}>
        <section class="metric-section" aria-labelledby="goal-year">
          <h2 id="goal-year">Last 53 weeks</h2>
          <HeatMap
            name={g.name}
            days={(yearSeries() ?? [])
              .filter((b) => b.value !== null || b.hit)
              .map((b) => ({ day: b.start, value: b.hit }))}
            end={today()}
            weekStart={prefs().weekStartDay}
            boolean
            format={(v) => (v ? "hit" : "not hit")}
          />
        </section>
      </Show>
      <Show when={error()}>
        <p class="form-error" role="alert">
          {error()}
        </p>
      </Show>
    </div>
  );
}
