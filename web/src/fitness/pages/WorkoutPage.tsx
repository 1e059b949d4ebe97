import { A, createAsync, useNavigate, useParams } from "@solidjs/router";
import { createEffect, createMemo, createSignal, For, on, onCleanup, Show } from "solid-js";
import { displayMessage, orUndefinedIfNotFound } from "../../lib/core/api/errors";
import { activateModule } from "../../lib/core/commands/keyboard";
import { confirmAction } from "../../lib/core/shell/confirm";
import { beep, unlockAudio } from "../../lib/core/tones";
import { ToggleSwitch } from "../../ui/Switch";
import { ExerciseInfo, kg, useNow } from "../common";
import { registerFitnessCommands, type WorkoutContext } from "../commands";
import {
  correctSet,
  deleteWorkout,
  finishWorkout,
  logSet,
  removeSet,
  updateWorkout,
  workoutById,
} from "../data";
import { ExerciseSearch } from "../ExerciseSearch";
import {
  adjustRest,
  clockText,
  currentStep,
  doNow,
  dropGuidance,
  loadGuidance,
  nextAfter,
  prune,
  restAfter,
  saveGuidance,
  secondsLeft,
  setPayload,
  setText,
  skip,
  stepsOf,
  targetText,
  withLoggedSet,
  type Guidance,
  type Step,
} from "../run";
import type { Exercise, Measure, SetLog, Workout } from "../types";
import "../fitness.css";

const numberOrNull = (v: string) => (v.trim() === "" ? null : Number(v));

/** /fitness/workout/:id: a live workout set by set, or a finished one's summary. */
export default function WorkoutPage() {
  const params = useParams();
  const [missing, setMissing] = createSignal(false);
  const fetched = createAsync(async () => {
    const w = await orUndefinedIfNotFound(workoutById(params.id!));
    setMissing(w === undefined);
    return w;
  });
  const [optimistic, setOptimistic] = createSignal<Workout>();
  const workout = () => optimistic() ?? fetched();
  return (
    <Show
      when={fetched() !== undefined || optimistic()}
      fallback={
        <Show when={missing()}>
          <div class="page">
            <h1>Workout not found</h1>
            <p>This workout no longer exists.</p>
            <A class="button" href="/fitness">
              Back to fitness
            </A>
          </div>
        </Show>
      }
    >
      <Show
        when={workout()?.finishedAt}
        fallback={<LiveWorkout workout={workout()!} setOptimistic={setOptimistic} />}
      >
        <FinishedWorkout workout={workout()!} />
      </Show>
    </Show>
  );
}

function LiveWorkout(props: { workout: Workout; setOptimistic: (w: Workout | undefined) => void }) {
  registerFitnessCommands();
  const navigate = useNavigate();
  const id = () => props.workout.id;
  const now = useNow();
  const [guide, setGuide] = createSignal<Guidance>(loadGuidance(props.workout.id));
  const update = (g: Guidance) => {
    setGuide(g);
    saveGuidance(id(), g);
  };
  const steps = createMemo(() => stepsOf(props.workout, guide().adj));
  createEffect(
    on(
      () => steps().length,
      () => {
        const pruned = prune(guide().adj, steps());
        if (JSON.stringify(pruned) !== JSON.stringify(guide().adj))
          update({ ...guide(), adj: pruned });
      },
      { defer: true },
    ),
  );
  const current = () => currentStep(steps());
  const [error, setError] = createSignal<string>();
  const [busy, setBusy] = createSignal(false);
  const [extraOpen, setExtraOpen] = createSignal(false);
  const [ticked, setTicked] = createSignal(false);
  createEffect(on(now, () => setTicked(true), { defer: true }));

  // The rest: ends at its instant with two beeps (sound on); a wake lock holds meanwhile.
  const rest = () => guide().rest;
  createEffect(() => {
    const r = rest();
    if (r && now() >= r.endsAt) {
      update({ ...guide(), rest: null });
      if (guide().sound) beep(2, 880);
    }
  });
  let lock: { release(): Promise<void> } | undefined;
  createEffect(() => {
    const resting = !!rest();
    const nav = navigator as Navigator & {
      wakeLock?: { request(t: "screen"): Promise<typeof lock> };
    };
    if (resting && !lock && nav.wakeLock) {
      nav.wakeLock
        .request("screen")
        .then((l) => (lock = l))
        .catch(() => {});
    } else if (!resting && lock) {
      void lock.release().catch(() => {});
      lock = undefined;
    }
  });
  onCleanup(() => void lock?.release().catch(() => {}));

  // The current set's inputs, prefilled from the targets whenever the current step changes.
  const [mode, setMode] = createSignal<Measure>("reps");
  const [value, setValue] = createSignal<number | null>(null);
  const [weight, setWeight] = createSignal<number | null>(null);
  createEffect(
    on(
      () => current()?.id,
      () => {
        const s = current();
        if (!s) return;
        const timed = s.log.targetDurationSeconds !== null || (s.adHoc && s.measure === "duration");
        setMode(timed ? "duration" : "reps");
        setValue(timed ? (s.log.targetDurationSeconds ?? 600) : (s.log.targetRepetitions ?? 10));
        setWeight(s.log.targetWeightKg);
      },
    ),
  );

  // The timed set's stopwatch: while it runs the duration follows it (at least 1 second).
  const [swStart, setSwStart] = createSignal<number | null>(null);
  const [swAccum, setSwAccum] = createSignal(0);
  const [countUp, setCountUp] = createSignal(false);
  let swBeeped = false;
  const elapsed = () => swAccum() + (swStart() !== null ? now() - swStart()! : 0);
  const pauseStopwatch = () => {
    if (swStart() !== null) setSwAccum(elapsed());
    setSwStart(null);
  };
  const resetStopwatch = () => {
    setSwStart(null);
    setSwAccum(0);
    swBeeped = false;
    const s = current();
    if (s) setValue(s.log.targetDurationSeconds ?? 600);
  };
  createEffect(
    on(
      () => current()?.id,
      () => {
        setSwStart(null);
        setSwAccum(0);
        swBeeped = false;
      },
    ),
  );
  createEffect(() => {
    if (swStart() === null) return;
    const secs = Math.max(1, Math.floor(elapsed() / 1000));
    setValue(secs);
    const target = current()?.log.targetDurationSeconds;
    if (target && !swBeeped && elapsed() >= target * 1000) {
      swBeeped = true;
      if (guide().sound) beep(3, 880);
    }
  });
  const stopwatchText = () => {
    const target = current()?.log.targetDurationSeconds;
    const secs = elapsed() / 1000;
    return target && !countUp()
      ? clockText(Math.ceil(Math.max(0, target - secs)))
      : clockText(secs);
  };

  const record = async (
    exercise: Exercise,
    step: Step | undefined,
    m: Measure,
    v: number,
    w: number | null,
  ) => {
    setError(undefined);
    unlockAudio();
    const started = Date.now();
    const restStarted = restAfter(steps(), step, started);
    const adj =
      step && guide().adj.focus === step.id ? { skipped: guide().adj.skipped } : guide().adj;
    update({ ...guide(), adj, rest: restStarted ?? guide().rest });
    const body = {
      exerciseId: exercise.id,
      ...(step ? { setLogId: step.id } : {}),
      ...setPayload(m, v, w),
    };
    const done = {
      repetitions: m === "reps" ? v : null,
      durationSeconds: m === "duration" ? v : null,
      weightKg: w !== null && w > 0 ? w : null,
    };
    props.setOptimistic(
      withLoggedSet(
        props.workout,
        exercise.id,
        step?.id,
        done,
        new Date(started).toISOString(),
        exercise,
      ),
    );
    setBusy(true);
    try {
      await logSet(id(), body);
    } catch (e) {
      if (restStarted && guide().rest?.endsAt === restStarted.endsAt)
        update({ ...guide(), rest: null });
      setError(displayMessage(e));
    } finally {
      props.setOptimistic(undefined);
      setBusy(false);
    }
  };
  const logCurrent = async () => {
    const s = current();
    const v = value();
    if (!s || busy() || v === null || v < 1) return;
    pauseStopwatch();
    const ex = props.workout.exercises.find((e) => e.exercise.id === s.exerciseId)!.exercise;
    await record(ex, s, mode(), v, weight());
  };
  const skipCurrent = () => {
    const s = current();
    if (s) update({ ...guide(), adj: skip(guide().adj, s.id) });
  };
  const finish = async () => {
    setError(undefined);
    try {
      update({ ...guide(), rest: null });
      await finishWorkout(id());
    } catch (e) {
      setError(displayMessage(e));
    }
  };
  const context: WorkoutContext = {
    canLog: () => !!current() && !busy() && (value() ?? 0) >= 1,
    log: logCurrent,
    hasCurrent: () => !!current(),
    skipSet: skipCurrent,
    resting: () => !!rest(),
    skipRest: () => update({ ...guide(), rest: null }),
    adjustRest: (n) => {
      const r = rest();
      if (r) update({ ...guide(), rest: adjustRest(r, n, Date.now()) });
    },
    finish: () => void finish(),
  };
  onCleanup(activateModule("fitness.workout", () => context));

  const done = () => steps().filter((s) => s.status === "done").length;
  const upNext = () => {
    const r = rest();
    if (!r) return undefined;
    return r.afterId ? nextAfter(steps(), r.afterId) : current();
  };
  const lastLogged = () =>
    [...props.workout.exercises]
      .flatMap((e) => e.logs.filter((l) => l.completed).map((l) => ({ e, l })))
      .sort((a, b) => (a.l.completedAt ?? "").localeCompare(b.l.completedAt ?? ""))
      .pop()?.e.exercise;
  const groups = () => {
    const out: { name: string; steps: Step[] }[] = [];
    for (const s of steps()) {
      const g = out[out.length - 1];
      if (g && g.steps[0]!.exerciseId === s.exerciseId) g.steps.push(s);
      else out.push({ name: s.exerciseName, steps: [s] });
    }
    return out;
  };
  const currentExercise = () =>
    props.workout.exercises.find((e) => e.exercise.id === current()?.exerciseId)?.exercise;

  return (
    <div class="page fitness-page stack">
      <header class="stack">
        <h1>{props.workout.name || "Workout"}</h1>
        <p class="workout-clock" aria-label="Elapsed time">
          {ticked() ? clockText((now() - Date.parse(props.workout.startedAt)) / 1000) : "--:--"}
        </p>
        <p>
          {done()} of {steps().length} sets done
        </p>
        <progress aria-label="Workout progress" max={Math.max(steps().length, 1)} value={done()} />
      </header>
      <Show when={error()}>
        <p class="form-error" role="alert">
          {error()}
        </p>
      </Show>
      <Show when={rest()}>
        {(r) => (
          <section class="card stack" aria-labelledby="rest-title">
            <h2 id="rest-title">Rest</h2>
            <p class="rest-clock" role="timer">
              {clockText(ticked() ? secondsLeft(r(), now()) : r().totalSeconds)}
            </p>
            <progress
              aria-label="Rest elapsed"
              max={Math.max(r().totalSeconds, 1)}
              value={
                ticked()
                  ? Math.min(r().totalSeconds, r().totalSeconds - (r().endsAt - now()) / 1000)
                  : 0
              }
            />
            <p>
              <Show when={upNext()} fallback="Last set done. Finish when you are ready.">
                {(n) =>
                  `Up next: ${n().exerciseName} – set ${n().setNumber} – ${targetText(n().log)}`
                }
              </Show>
            </p>
            <div class="row">
              <button type="button" class="button" onClick={() => context.adjustRest(-15)}>
                -15s
              </button>
              <button type="button" class="button" onClick={() => context.adjustRest(15)}>
                +15s
              </button>
              <button type="button" class="button" onClick={() => context.skipRest()}>
                Skip rest
              </button>
            </div>
          </section>
        )}
      </Show>
      <Show when={current() && !extraOpen() ? current() : undefined}>
        {(s) => (
          <section class="card stack" aria-labelledby="current-title">
            <h2 id="current-title">
              Set {s().setNumber} of {s().setCount}
            </h2>
            <p>
              <strong>{s().exerciseName}</strong>
            </p>
            <p>Target: {targetText(s().log)}</p>
            <Show when={s().log.previous}>
              {(p) => <p class="muted">Last time: {setText(p())}</p>}
            </Show>
            <Show when={currentExercise()}>{(e) => <ExerciseInfo exercise={e()} />}</Show>
            <div class="row">
              <Show when={s().adHoc}>
                <div class="field">
                  <label for="current-measure">Measured in</label>
                  <select
                    id="current-measure"
                    value={mode()}
                    onChange={(e) => setMode(e.currentTarget.value as Measure)}
                  >
                    <option value="reps">Reps</option>
                    <option value="duration">Time</option>
                  </select>
                </div>
              </Show>
              <div class="field">
                <label for="current-value">
                  {mode() === "duration" ? "Duration (seconds)" : "Reps"}
                </label>
                <input
                  id="current-value"
                  type="number"
                  min={1}
                  value={value() ?? ""}
                  onInput={(e) => setValue(numberOrNull(e.currentTarget.value))}
                />
              </div>
              <div class="field">
                <label for="current-weight">Weight (kg)</label>
                <input
                  id="current-weight"
                  type="number"
                  min={0}
                  step="any"
                  value={weight() ?? ""}
                  onInput={(e) => setWeight(numberOrNull(e.currentTarget.value))}
                />
              </div>
            </div>
            <Show when={mode() === "duration"}>
              <div class="row" role="group" aria-label="Stopwatch">
                <span class="rest-clock" role="timer">
                  {stopwatchText()}
                </span>
                <button
                  type="button"
                  class="button"
                  onClick={() => {
                    unlockAudio();
                    if (swStart() !== null) pauseStopwatch();
                    else setSwStart(Date.now());
                  }}
                >
                  {swStart() !== null ? "Pause" : swAccum() > 0 ? "Resume" : "Start"}
                </button>
                <button type="button" class="button" onClick={resetStopwatch}>
                  Reset
                </button>
                <Show when={s().log.targetDurationSeconds}>
                  <select
                    aria-label="Stopwatch direction"
                    value={countUp() ? "up" : "down"}
                    onChange={(e) => setCountUp(e.currentTarget.value === "up")}
                  >
                    <option value="down">Counting down</option>
                    <option value="up">Counting up</option>
                  </select>
                </Show>
              </div>
            </Show>
            <div class="row">
              <button
                type="button"
                class="button primary"
                disabled={busy() || value() === null || (value() ?? 0) < 1}
                onClick={() => void logCurrent()}
              >
                Done
              </button>
              <button type="button" class="button" onClick={skipCurrent}>
                Skip set
              </button>
            </div>
          </section>
        )}
      </Show>
      <Show when={!current() || extraOpen()}>
        <ExtraSetForm
          title={
            steps().length === 0
              ? "Log a set"
              : !current()
                ? "All planned sets are done"
                : "Add an extra set"
          }
          text={
            steps().length === 0 || !current()
              ? "Log another set, or finish the workout."
              : "Extra sets are appended after the exercise's planned sets."
          }
          preset={lastLogged() ?? props.workout.exercises[0]?.exercise}
          busy={busy()}
          onLog={async (e, m, v, w) => {
            await record(e, undefined, m, v, w);
          }}
          back={current() ? () => setExtraOpen(false) : undefined}
          finish={() => void finish()}
        />
      </Show>
      <section aria-labelledby="all-sets">
        <div class="section-head">
          <h2 id="all-sets">All sets</h2>
          <div class="row">
            <button type="button" class="button" onClick={() => setExtraOpen(true)}>
              Add extra set
            </button>
            <ToggleSwitch
              id="workout-sound"
              label={guide().sound ? "Sound on" : "Sound off"}
              checked={guide().sound}
              onChange={(on) => update({ ...guide(), sound: on })}
            />
          </div>
        </div>
        <Show
          when={steps().length}
          fallback={
            <div class="empty">
              <p>No planned sets.</p>
              <p class="muted">This is an open workout: add sets as you go.</p>
            </div>
          }
        >
          <For each={groups()}>
            {(g) => (
              <div>
                <h3>{g.name}</h3>
                <ul class="fitness-list step-list">
                  <For each={g.steps}>
                    {(s) => (
                      <li class="fitness-row" data-status={s.status}>
                        <span class="grow">
                          <span aria-hidden="true">
                            {s.status === "done"
                              ? "✓ "
                              : s.status === "skipped"
                                ? "⤼ "
                                : s.status === "current"
                                  ? "▶ "
                                  : "○ "}
                          </span>
                          Set {s.setNumber}:{" "}
                          {s.status === "done" ? setText(s.log) : targetText(s.log)}
                          {s.status === "skipped"
                            ? " (skipped)"
                            : s.status === "current"
                              ? " (now)"
                              : ""}
                        </span>
                        <Show
                          when={s.status === "done"}
                          fallback={
                            <div class="actions">
                              <Show when={s.status !== "current"}>
                                <button
                                  type="button"
                                  class="button small"
                                  onClick={() =>
                                    update({
                                      ...guide(),
                                      rest: null,
                                      adj: doNow(guide().adj, s.id),
                                    })
                                  }
                                >
                                  {s.status === "skipped" ? "Restore" : "Do now"}
                                </button>
                              </Show>
                              <Show when={s.status !== "skipped"}>
                                <button
                                  type="button"
                                  class="button small"
                                  onClick={() =>
                                    update({ ...guide(), adj: skip(guide().adj, s.id) })
                                  }
                                >
                                  Skip
                                </button>
                              </Show>
                            </div>
                          }
                        >
                          <DoneSetActions workoutId={id()} log={s.log} onError={setError} />
                        </Show>
                      </li>
                    )}
                  </For>
                </ul>
              </div>
            )}
          </For>
        </Show>
      </section>
      <div class="row">
        <button
          type="button"
          class="button"
          classList={{ primary: !current() }}
          onClick={() => void finish()}
        >
          Finish workout
        </button>
        <button type="button" class="button" onClick={() => navigate("/fitness")}>
          Leave (keeps running)
        </button>
      </div>
    </div>
  );
}

function ExtraSetForm(props: {
  title: string;
  text: string;
  preset: Exercise | undefined;
  busy: boolean;
  onLog: (e: Exercise, m: Measure, v: number, w: number | null) => Promise<void>;
  back?: () => void;
  finish: () => void;
}) {
  const [exercise, setExercise] = createSignal<Exercise | undefined>(props.preset);
  const [mode, setMode] = createSignal<Measure>(props.preset?.measure ?? "reps");
  const [value, setValue] = createSignal<number | null>(
    props.preset?.measure === "duration" ? 600 : 10,
  );
  const [weight, setWeight] = createSignal<number | null>(null);
  createEffect(
    on(
      () => props.preset?.id,
      () => {
        if (!exercise() && props.preset) {
          setExercise(props.preset);
          setMode(props.preset.measure);
        }
      },
    ),
  );
  const pick = (e: Exercise) => {
    setExercise(e);
    setMode(e.measure);
    setValue(e.measure === "duration" ? 600 : 10);
  };
  return (
    <section class="card stack" aria-labelledby="extra-title">
      <h2 id="extra-title">{props.title}</h2>
      <p class="muted">{props.text}</p>
      <p>
        Exercise: <strong>{exercise()?.name ?? "none chosen"}</strong>
      </p>
      <ExerciseSearch id="extra-exercise" label="Exercise" onPick={pick} />
      <div class="row">
        <div class="field">
          <label for="extra-measure">Measured in</label>
          <select
            id="extra-measure"
            value={mode()}
            onChange={(e) => setMode(e.currentTarget.value as Measure)}
          >
            <option value="reps">Reps</option>
            <option value="duration">Time</option>
          </select>
        </div>
        <div class="field">
          <label for="extra-value">{mode() === "duration" ? "Duration (seconds)" : "Reps"}</label>
          <input
            id="extra-value"
            type="number"
            min={1}
            value={value() ?? ""}
            onInput={(e) => setValue(numberOrNull(e.currentTarget.value))}
          />
        </div>
        <div class="field">
          <label for="extra-weight">Weight (kg)</label>
          <input
            id="extra-weight"
            type="number"
            min={0}
            step="any"
            value={weight() ?? ""}
            onInput={(e) => setWeight(numberOrNull(e.currentTarget.value))}
          />
        </div>
      </div>
      <div class="row">
        <button
          type="button"
          class="button primary"
          disabled={props.busy || !exercise() || value() === null || (value() ?? 0) < 1}
          onClick={() => void props.onLog(exercise()!, mode(), value()!, weight())}
        >
          Done
        </button>
        <Show
          when={props.back}
          fallback={
            <button type="button" class="button" onClick={props.finish}>
              Finish workout
            </button>
          }
        >
          {(back) => (
            <button type="button" class="button" onClick={back()}>
              Back to current set
            </button>
          )}
        </Show>
      </div>
    </section>
  );
}

/** "Edit" and "Remove" of a done set. */
function DoneSetActions(props: { workoutId: string; log: SetLog; onError: (m: string) => void }) {
  const [editing, setEditing] = createSignal(false);
  const [mode, setMode] = createSignal<Measure>(
    props.log.durationSeconds !== null ? "duration" : "reps",
  );
  const [value, setValue] = createSignal<number | null>(
    props.log.durationSeconds ?? props.log.repetitions,
  );
  const [weight, setWeight] = createSignal<number | null>(props.log.weightKg);
  const pending = () => props.log.id.startsWith("pending-");
  const save = async (e: Event) => {
    e.preventDefault();
    const v = value();
    if (v === null || v < 1) return;
    // A weight cleared on a set that had one is sent as 0.
    const w = weight();
    const body = {
      ...(mode() === "duration" ? { durationSeconds: v } : { repetitions: v }),
      ...(w !== null ? { weightKg: w } : props.log.weightKg !== null ? { weightKg: 0 } : {}),
    };
    try {
      await correctSet(props.workoutId, props.log.id, body);
      setEditing(false);
    } catch (err) {
      props.onError(displayMessage(err));
    }
  };
  const remove = async () => {
    const ok = await confirmAction({
      title: "Remove this set from the workout?",
      confirm: "Remove set",
      cancel: "Keep set",
    });
    if (!ok) return;
    try {
      await removeSet(props.workoutId, props.log.id);
    } catch (err) {
      props.onError(displayMessage(err));
    }
  };
  return (
    <Show
      when={editing()}
      fallback={
        <div class="actions">
          <button
            type="button"
            class="button small"
            disabled={pending()}
            onClick={() => setEditing(true)}
          >
            Edit
          </button>
          <button
            type="button"
            class="button small"
            disabled={pending()}
            onClick={() => void remove()}
          >
            Remove
          </button>
        </div>
      }
    >
      <form class="row" onSubmit={save}>
        <div class="field">
          <label for={`edit-${props.log.id}-mode`}>Measured in</label>
          <select
            id={`edit-${props.log.id}-mode`}
            value={mode()}
            onChange={(e) => setMode(e.currentTarget.value as Measure)}
          >
            <option value="reps">Reps</option>
            <option value="duration">Time</option>
          </select>
        </div>
        <div class="field">
          <label for={`edit-${props.log.id}-value`}>
            {mode() === "duration" ? "Duration (seconds)" : "Reps"}
          </label>
          <input
            id={`edit-${props.log.id}-value`}
            type="number"
            min={1}
            value={value() ?? ""}
            onInput={(e) => setValue(numberOrNull(e.currentTarget.value))}
          />
        </div>
        <div class="field">
          <label for={`edit-${props.log.id}-weight`}>Weight (kg)</label>
          <input
            id={`edit-${props.log.id}-weight`}
            type="number"
            min={0}
            step="any"
            value={weight() ?? ""}
            onInput={(e) => setWeight(numberOrNull(e.currentTarget.value))}
          />
        </div>
        <button type="submit" class="button small primary">
          Save
        </button>
        <button type="button" class="button small" onClick={() => setEditing(false)}>
          Cancel
        </button>
      </form>
    </Show>
  );
}

function FinishedWorkout(props: { workout: Workout }) {
  const navigate = useNavigate();
  const w = () => props.workout;
  const [error, setError] = createSignal<string>();
  const [editing, setEditing] = createSignal(false);
  const [name, setName] = createSignal("");
  const [notes, setNotes] = createSignal("");
  const completed = () =>
    w().exercises.map((e) => ({ e, logs: e.logs.filter((l) => l.completed) }));
  const setCount = () => completed().reduce((n, x) => n + x.logs.length, 0);
  const planned = () =>
    w().exercises.reduce(
      (n, e) =>
        n +
        e.logs.filter(
          (l) =>
            l.targetRepetitions !== null ||
            l.targetDurationSeconds !== null ||
            l.targetWeightKg !== null,
        ).length,
      0,
    );
  const exerciseCount = () => completed().filter((x) => x.logs.length).length;
  const volume = () =>
    completed().reduce(
      (n, x) => n + x.logs.reduce((m, l) => m + (l.repetitions ?? 0) * (l.weightKg ?? 0), 0),
      0,
    );
  const duration = () => (Date.parse(w().finishedAt!) - Date.parse(w().startedAt)) / 1000;
  const started = () =>
    new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" }).format(
      new Date(w().startedAt),
    );
  const saveDetails = async (e: Event) => {
    e.preventDefault();
    if (!name().trim()) {
      setError("Give the workout a name.");
      return;
    }
    try {
      await updateWorkout(w().id, { name: name().trim(), notes: notes() });
      setEditing(false);
      setError(undefined);
    } catch (err) {
      setError(displayMessage(err));
    }
  };
  const remove = async () => {
    const ok = await confirmAction({
      title: `Delete the workout "${w().name || "Workout"}"?`,
      body: "All of its sets are deleted too. This can't be undone.",
      confirm: "Delete workout",
      cancel: "Keep workout",
    });
    if (!ok) return;
    try {
      await deleteWorkout(w().id);
      dropGuidance(w().id);
      navigate("/fitness");
    } catch (err) {
      setError(displayMessage(err));
    }
  };
  createEffect(() => dropGuidance(w().id));
  return (
    <div class="page fitness-page stack">
      <p class="lead">Workout complete</p>
      <h1>{w().name || "Workout"}</h1>
      <p class="muted">{started()}</p>
      <Show when={w().notes}>
        <p>{w().notes}</p>
      </Show>
      <Show when={error()}>
        <p class="form-error" role="alert">
          {error()}
        </p>
      </Show>
      <Show
        when={editing()}
        fallback={
          <div class="row">
            <button
              type="button"
              class="button"
              onClick={() => {
                setName(w().name);
                setNotes(w().notes);
                setEditing(true);
              }}
            >
              Edit details
            </button>
          </div>
        }
      >
        <form class="stack" onSubmit={saveDetails}>
          <div class="field">
            <label for="workout-name">Name</label>
            <input
              id="workout-name"
              value={name()}
              maxLength={100}
              onInput={(e) => setName(e.currentTarget.value)}
            />
          </div>
          <div class="field">
            <label for="workout-notes">Notes</label>
            <textarea
              id="workout-notes"
              value={notes()}
              onInput={(e) => setNotes(e.currentTarget.value)}
            />
          </div>
          <div class="row">
            <button type="submit" class="button primary">
              Save
            </button>
            <button type="button" class="button" onClick={() => setEditing(false)}>
              Cancel
            </button>
          </div>
        </form>
      </Show>
      <div class="tile-grid" aria-label="Summary">
        <div class="tile">
          <strong>{clockText(duration())}</strong> <span>duration</span>
        </div>
        <div class="tile">
          <strong>{setCount()}</strong> <span>{setCount() === 1 ? "set" : "sets"}</span>
        </div>
        <div class="tile">
          <strong>{kg(volume())}</strong> <span>volume</span>
        </div>
        <div class="tile">
          <strong>{exerciseCount()}</strong>{" "}
          <span>{exerciseCount() === 1 ? "exercise" : "exercises"}</span>
        </div>
      </div>
      <section aria-labelledby="finished-sets">
        <h2 id="finished-sets">Sets</h2>
        <Show when={setCount()} fallback={<p class="muted">No sets were logged.</p>}>
          <For each={completed().filter((x) => x.logs.length)}>
            {(x) => (
              <div>
                <h3>{x.e.exercise.name}</h3>
                <ul class="fitness-list">
                  <For each={x.logs}>
                    {(l) => (
                      <li class="fitness-row">
                        <span class="grow">
                          Set {l.setNumber}: {setText(l)}
                        </span>
                        <DoneSetActions workoutId={w().id} log={l} onError={setError} />
                      </li>
                    )}
                  </For>
                </ul>
              </div>
            )}
          </For>
          <p class="muted">
            {setCount()} completed {setCount() === 1 ? "set" : "sets"} of {planned()} planned.
          </p>
        </Show>
      </section>
      <div class="row">
        <A class="button" href="/fitness">
          Back to fitness
        </A>
        <button type="button" class="button" onClick={() => void remove()}>
          Delete workout
        </button>
      </div>
    </div>
  );
}
