import { A, createAsync, useNavigate } from "@solidjs/router";
import { createSignal, For, Show } from "solid-js";
import { displayMessage } from "../../lib/core/api/errors";
import { confirmAction } from "../../lib/core/shell/confirm";
import { SetGoalButton } from "../../goals/SetGoalButton";
import {
  deletePlan,
  fitnessGoals,
  fitnessStats,
  plansPage,
  startWorkout,
  workoutsPage,
} from "../data";
import { clockText, weightText } from "../run";
import { kg } from "../common";
import type { Plan, PersonalRecord } from "../types";
import "../fitness.css";

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

function recordText(r: PersonalRecord): string {
  const parts = [
    r.bestWeightKg !== null ? `${weightText(r.bestWeightKg)} kg` : null,
    r.bestReps !== null ? `${r.bestReps} reps` : null,
    r.bestDurationSeconds !== null ? clockText(r.bestDurationSeconds) : null,
  ].filter(Boolean);
  return parts.length ? parts.join(" / ") : "—";
}

/** /fitness: plans, "Quick workout", the workout in progress, statistics and records. */
export default function FitnessPage() {
  const navigate = useNavigate();
  const stats = createAsync(() => fitnessStats());
  const inProgress = createAsync(async () => (await workoutsPage({ inProgress: true })).items[0]);
  const goals = createAsync(() => fitnessGoals("workout"));
  const first = createAsync(() => plansPage(""));
  // Derived from the first page rather than copied by an effect, so a reload always shows.
  const [extra, setExtra] = createSignal<{ items: Plan[]; cursor: string | null }>();
  const [removed, setRemoved] = createSignal<string[]>([]);
  const plans = () =>
    [...(first()?.items ?? []), ...(extra()?.items ?? [])].filter((p) => !removed().includes(p.id));
  const cursor = () => (extra() ? extra()!.cursor : (first()?.nextCursor ?? null));
  const [error, setError] = createSignal<string>();
  const [starting, setStarting] = createSignal(false);
  const more = async () => {
    const p = await plansPage("", cursor() ?? undefined);
    setExtra({ items: [...(extra()?.items ?? []), ...p.items], cursor: p.nextCursor });
  };
  const start = async (from: { planId: string } | { name: string }) => {
    if (starting()) return;
    setStarting(true);
    setError(undefined);
    try {
      const w = await startWorkout(from);
      navigate(`/fitness/workout/${w.id}`);
    } catch (e) {
      setError(`Could not start the workout: ${displayMessage(e)}`);
    } finally {
      setStarting(false);
    }
  };
  const remove = async (p: Plan) => {
    const ok = await confirmAction({
      title: `Delete the plan "${p.name}"?`,
      body: "Past workouts are kept.",
      confirm: "Delete plan",
      cancel: "Keep plan",
    });
    if (!ok) return;
    try {
      await deletePlan(p.id);
      setRemoved((l) => [...l, p.id]);
    } catch (e) {
      setError(`Could not delete the plan: ${displayMessage(e)}`);
    }
  };
  const goalFor = (p: Plan) => goals()?.find((g) => g.planId === p.id) ?? null;
  const setTotal = (p: Plan) => p.exercises.reduce((n, e) => n + e.sets.length, 0);

  return (
    <div class="page fitness-page stack">
      <header class="fitness-header">
        <h1>Fitness</h1>
        <div class="row">
          <A class="button" href="/fitness/plans/create">
            New plan
          </A>
          <button
            type="button"
            class="button primary"
            disabled={starting()}
            onClick={() => void start({ name: "Quick workout" })}
          >
            Quick workout
          </button>
          <A class="button" href="/fitness/history">
            History
          </A>
          <A class="button" href="/fitness/exercises">
            Exercises
          </A>
        </div>
      </header>
      <Show when={error()}>
        <p class="form-error" role="alert">
          {error()}
        </p>
      </Show>
      <Show when={inProgress()}>
        {(w) => (
          <section class="card fitness-row" aria-label="Workout in progress">
            <p class="grow">
              {w().name || "Workout"} is in progress ({w().setCount}/{w().plannedSetCount} sets)
            </p>
            <A class="button primary" href={`/fitness/workout/${w().id}`}>
              Resume
            </A>
          </section>
        )}
      </Show>
      <section aria-labelledby="fitness-stats">
        <h2 id="fitness-stats">Statistics</h2>
        <Show when={stats()}>
          {(s) => (
            <div class="tile-grid">
              <div class="tile">
                <strong>{s().workoutsLast7Days}</strong> <span>workouts, last 7 days</span>
              </div>
              <div class="tile">
                <strong>{s().workoutsLast30Days}</strong> <span>workouts, last 30 days</span>
              </div>
              <div class="tile">
                <strong>{kg(s().totalVolumeKgLast30Days)}</strong> <span>volume, last 30 days</span>
              </div>
              <div class="tile">
                <strong>{s().activeDaysLast30}/30</strong> <span>active days</span>
              </div>
            </div>
          )}
        </Show>
      </section>
      <section aria-labelledby="fitness-records">
        <h2 id="fitness-records">Personal records</h2>
        <Show
          when={stats()?.personalRecords.length}
          fallback={<p class="muted">No records yet. Finish a workout to set your first.</p>}
        >
          <ul class="fitness-list">
            <For each={stats()?.personalRecords}>
              {(r) => (
                <li class="card fitness-row">
                  <span class="grow">{r.exerciseName}</span>
                  <span>{recordText(r)}</span>
                  <Show when={r.bestEstimatedOneRepMaxKg}>
                    {(e1) => <span class="muted">est. 1RM {weightText(e1())} kg</span>}
                  </Show>
                </li>
              )}
            </For>
          </ul>
        </Show>
      </section>
      <section id="plans" aria-labelledby="fitness-plans">
        <h2 id="fitness-plans">Plans</h2>
        <Show when={first() && plans().length === 0}>
          <div class="empty">
            <p>No plans yet.</p>
            <p class="muted">A plan lists the sets of a guided workout.</p>
            <A class="button primary" href="/fitness/plans/create">
              New plan
            </A>
          </div>
        </Show>
        <ul class="fitness-list" aria-label="Plans">
          <For each={plans()}>
            {(p) => (
              <li class="card fitness-row">
                <div class="grow">
                  <strong>{p.name}</strong>
                  <p class="muted">
                    {plural(p.exercises.length, "exercise", "exercises")},{" "}
                    {plural(setTotal(p), "set", "sets")}:{" "}
                    {p.exercises.map((e) => e.exercise.name).join(", ")}
                  </p>
                </div>
                <div class="actions">
                  <button
                    type="button"
                    class="button primary"
                    disabled={starting()}
                    aria-label={`Start ${p.name}`}
                    onClick={() => void start({ planId: p.id })}
                  >
                    Start
                  </button>
                  <A
                    class="button"
                    href={`/fitness/plans/${p.id}/edit`}
                    aria-label={`Edit ${p.name}`}
                  >
                    Edit
                  </A>
                  <SetGoalButton
                    label={`Set a goal for ${p.name}`}
                    viewLabel={`View the goal for ${p.name}`}
                    goal={goalFor(p)}
                    prefill={{ source: "workout", planId: p.id, measure: "count", period: "week" }}
                  />
                  <button
                    type="button"
                    class="button"
                    aria-label={`Delete ${p.name}`}
                    onClick={() => void remove(p)}
                  >
                    Delete
                  </button>
                </div>
              </li>
            )}
          </For>
        </ul>
        <Show when={cursor()}>
          <button type="button" class="button" onClick={() => void more()}>
            More plans
          </button>
        </Show>
      </section>
    </div>
  );
}
