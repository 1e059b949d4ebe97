import { A, createAsync, useNavigate, useParams, useSearchParams } from "@solidjs/router";
import { createEffect, createMemo, createSignal, For, on, Show } from "solid-js";
import { orUndefinedIfNotFound } from "../../lib/core/api/errors";
import { usePreferences } from "../../lib/core/prefs/preferences";
import { today } from "../../lib/core/records/dates";
import { parseNumberEntry } from "../../lib/core/records/numbers";
import { Field, createForm } from "../../ui/form";
import { metricsPage } from "../../metrics/data";
import { NotFound } from "../../ui/records";
import type { Unit } from "../../metrics/types";
import { defaultMeasure, defaultPeriod, kgToLb, lbToKg } from "../amounts";
import { tagPage } from "../../flashcards/data";
import { createGoal, goalById, goalSubjects, goalTagSubject, updateGoal } from "../data";
import { defaultName, measureLabel, measuresFor, sourceLabels } from "../wording";
import type { Bound, Goal, GoalSource, GoalWords, Measure, Period } from "../types";
import { goalsApi } from "../api";
import { FitnessSubject } from "../../fitness/GoalSubject";
import "../../metrics/metrics.css";

interface Values extends Record<string, unknown> {
  name: string;
  notes: string;
  source: GoalSource;
  metricId: string;
  tagId: string;
  planId: string;
  exerciseId: string;
  measure: Measure;
  bound: Bound;
  amountMin: string;
  amountMax: string;
  period: Period | "";
  every: string;
  startsOn: string;
  endsOn: string;
}

/** /goals/create (prefill from the query) and /goals/:goalId/edit. */
export default function GoalFormPage() {
  const params = useParams();
  const loaded = createAsync(async () =>
    params.goalId
      ? ((await orUndefinedIfNotFound(goalById(params.goalId))) ?? ("missing" as const))
      : ("new" as const),
  );
  return (
    <Show when={loaded()} keyed>
      {(l) => (l === "missing" ? <GoalMissing /> : <GoalForm goal={l === "new" ? null : l} />)}
    </Show>
  );
}

export function GoalMissing() {
  return (
    <NotFound
      title="Goal not found"
      text="This goal no longer exists."
      back="/goals"
      backLabel="Back to Goals"
    />
  );
}

const isMeasure = (v: unknown): v is Measure =>
  ["last", "sum", "avg", "max", "count", "duration"].includes(v as string);
const isPeriod = (v: unknown): v is Period => ["day", "week", "month"].includes(v as string);

/** The value style of the amount fields: "duration" (h/min/s), "weight" (kg or lb) or plain. */
function styleOf(measure: Measure, unit?: Unit): "duration" | "weight" | "plain" {
  if (measure === "count") return "plain";
  if (measure === "duration" || unit?.kind === "duration") return "duration";
  if (unit?.kind === "weight") return "weight";
  return "plain";
}

function GoalForm(props: { goal: Goal | null }) {
  const g = props.goal;
  const navigate = useNavigate();
  const prefs = usePreferences();
  const [search] = useSearchParams();
  const q = (k: string) =>
    typeof search[k] === "string" && search[k] ? (search[k] as string) : undefined;
  const prefillSource: GoalSource | undefined = (
    ["metric", "review", "workout", "exercise"] as (string | undefined)[]
  ).includes(q("source"))
    ? (q("source") as GoalSource)
    : undefined;
  // A prefilled source and subject are stated in a line instead of their pickers.
  const prefilledSubject =
    !g &&
    (prefillSource === "review" ||
      (prefillSource === "metric" && !!q("metricId")) ||
      (prefillSource === "workout" && !!q("planId")) ||
      (prefillSource === "exercise" && !!q("exerciseId")));
  // The plan's or exercise's name, for the subject line and the default name.
  const [fitnessName, setFitnessName] = createSignal<string | undefined>(
    g?.plan?.name ?? g?.exercise?.name,
  );
  if (!g && (q("planId") || q("exerciseId")))
    void goalsApi.subjects({ query: { planId: q("planId"), exerciseId: q("exerciseId") } }).then(
      (s) => setFitnessName(s.plan?.name ?? s.exercise?.name),
      () => {},
    );
  const tags = createAsync(() => tagPage(undefined, undefined, 100));
  const [tagName, setTagName] = createSignal<string | undefined>(g?.tag?.name);
  if (!g && q("tagId"))
    void goalTagSubject(q("tagId")!).then(
      (s) => setTagName(s.tag?.name),
      () => {},
    );
  const metrics = createAsync(() => metricsPage(false));
  const [unit, setUnit] = createSignal<Unit | undefined>(g?.metric?.unit);
  const [metricName, setMetricName] = createSignal<string | undefined>(g?.metric?.name);
  const [weightUnit, setWeightUnit] = createSignal<"kg" | "lb">("kg");

  const startBound: Bound = g
    ? g.targetMin !== null && g.targetMax !== null
      ? "range"
      : g.targetMax !== null
        ? "max"
        : "min"
    : ((q("bound") as Bound) ?? "min");
  const form = createForm<Values>(
    {
      fields: {
        name: { label: "Name" },
        notes: { label: "Notes" },
        source: { label: "Track" },
        metricId: { label: "Metric" },
        tagId: { label: "Only cards tagged" },
        planId: { label: "Plan" },
        exerciseId: { label: "Exercise" },
        measure: { label: "Measured as" },
        bound: { label: "Should be" },
        amountMin: { label: startBound === "range" ? "From" : "Amount" },
        amountMax: { label: startBound === "range" ? "To" : "Amount" },
        period: { label: "Per" },
        every: { label: "Every" },
        startsOn: { label: "Starts" },
        endsOn: { label: "Until" },
      },
      validate: (v) => {
        const min = toStored(v.amountMin);
        const max = toStored(v.amountMax);
        const every = Number(v.every);
        return {
          name: v.name.trim().length > 200 ? "At most 200 characters" : undefined,
          notes: v.notes.length > 10000 ? "At most 10,000 characters" : undefined,
          metricId: v.source === "metric" && !v.metricId ? "Choose a metric" : undefined,
          exerciseId: v.source === "exercise" && !v.exerciseId ? "Choose an exercise" : undefined,
          amountMin: v.bound !== "max" && min === undefined ? "Enter a number" : undefined,
          amountMax:
            v.bound !== "min" && max === undefined
              ? "Enter a number"
              : v.bound === "range" && min !== undefined && max !== undefined && min > max
                ? "The top of the range must be at least the bottom"
                : undefined,
          every:
            !Number.isInteger(every) || every < 1
              ? "At least 1"
              : v.period && every > 366
                ? "At most 366"
                : undefined,
          startsOn: v.startsOn ? undefined : "Choose a start date",
          endsOn:
            v.endsOn && v.startsOn && v.endsOn < v.startsOn
              ? "Must be on or after the start"
              : undefined,
        };
      },
      aliases: { targetMin: "amountMin", targetMax: "amountMax", periodEvery: "every" },
    },
    {
      name: g?.name ?? "",
      notes: g?.notes ?? "",
      source: g?.source ?? prefillSource ?? "metric",
      metricId: g?.metricId ?? q("metricId") ?? "",
      tagId: g?.tagId ?? q("tagId") ?? "",
      planId: g?.planId ?? q("planId") ?? "",
      exerciseId: g?.exerciseId ?? q("exerciseId") ?? "",
      measure:
        g?.measure ??
        (isMeasure(q("measure"))
          ? (q("measure") as Measure)
          : prefillSource && prefillSource !== "metric"
            ? defaultMeasure(prefillSource)
            : "sum"),
      bound: startBound,
      amountMin: "",
      amountMax: "",
      period: g
        ? (g.period ?? "")
        : isPeriod(q("period"))
          ? (q("period") as Period)
          : prefillSource && prefillSource !== "metric"
            ? (defaultPeriod(prefillSource, defaultMeasure(prefillSource)) ?? "")
            : "week",
      every: String(g?.periodEvery ?? 1),
      startsOn: g?.startsOn ?? today(prefs().timeZone).toString(),
      endsOn: g?.endsOn ?? "",
    },
  );
  const style = () => styleOf(form.values.measure, unit());
  // Stored amounts are in the metric's unit; the fields show the value style.
  const toStored = (text: string): number | undefined => {
    const n = parseNumberEntry(text);
    if (n === undefined) return undefined;
    if (style() === "duration") return n; // the duration field keeps the amount in the unit
    if (style() === "weight") {
      const kg = weightUnit() === "lb" ? lbToKg(n) : n;
      return unit() ? Number((kg / unit()!.factor).toFixed(4)) : kg;
    }
    return n;
  };
  const toShown = (stored: number | null): string => {
    if (stored === null) return "";
    if (style() === "duration") return String(stored);
    if (style() === "weight") {
      const kg = stored * (unit()?.factor ?? 1);
      return String(weightUnit() === "lb" ? kgToLb(kg) : Number(kg.toFixed(4)));
    }
    return String(stored);
  };
  if (g) {
    form.set("amountMin", toShown(g.targetMin));
    form.set("amountMax", toShown(g.targetMax));
  }

  const applyDefaults = (u: Unit | undefined, measureToo: boolean, periodToo: boolean) => {
    if (measureToo) form.set("measure", defaultMeasure(form.values.source, u?.kind));
    if (periodToo) {
      const p = defaultPeriod(form.values.source, form.values.measure, u?.kind);
      form.set("period", p ?? "");
    }
  };
  // The picked metric's unit; a late answer for a metric no longer chosen is ignored.
  let asked = "";
  createEffect(
    on(
      () => form.values.metricId,
      (id, prev) => {
        if (!id) return;
        const first = prev === undefined;
        const fromList = metrics()?.items.find((m) => m.id === id);
        const apply = (u: Unit, name: string) => {
          if (form.values.metricId !== id) return;
          setUnit(u);
          setMetricName(name);
          if (first && g) return;
          const offered = measuresFor("metric", u.kind);
          const keep = g && offered.includes(form.values.measure);
          const prefilledMeasure = first && isMeasure(q("measure"));
          if (!keep && !prefilledMeasure) form.set("measure", defaultMeasure("metric", u.kind));
          if (!g && !(first && isPeriod(q("period")))) applyDefaults(u, false, true);
        };
        if (fromList) apply(fromList.unit, fromList.name);
        else {
          asked = id;
          void goalSubjects(id).then((s) => {
            if (asked === id && s.metric) apply(s.metric.unit, s.metric.name);
          });
        }
      },
    ),
  );
  const tagLabel = () =>
    tags()?.items.find((t) => t.id === form.values.tagId)?.name ??
    (form.values.tagId ? tagName() : undefined);
  // Changing the source clears every subject and applies its default measure and period.
  const changeSource = (s: GoalSource) => {
    form.set("source", s);
    form.set("metricId", "");
    form.set("tagId", "");
    form.set("planId", "");
    form.set("exerciseId", "");
    setFitnessName(undefined);
    setUnit(undefined);
    setMetricName(undefined);
    form.set("measure", defaultMeasure(s));
    form.set("amountMin", "");
    form.set("amountMax", "");
    const p = defaultPeriod(s, defaultMeasure(s));
    form.set("period", p ?? "");
    if (!p) form.set("every", "1");
  };
  const changeMeasure = (m: Measure) => {
    form.set("measure", m);
    form.set("amountMin", "");
    form.set("amountMax", "");
    if (m === "last") {
      form.set("period", "");
      form.set("every", "1");
    }
  };
  const words = createMemo((): GoalWords => ({
    source: form.values.source,
    measure: form.values.measure,
    targetMin: form.values.bound !== "max" ? (toStored(form.values.amountMin) ?? null) : null,
    targetMax: form.values.bound !== "min" ? (toStored(form.values.amountMax) ?? null) : null,
    period: form.values.period || null,
    periodEvery: Number(form.values.every) || 1,
    metric:
      form.values.source === "metric" && unit()
        ? { name: metricName() ?? "A metric", unit: unit()! }
        : null,
    tag: form.values.source === "review" && form.values.tagId ? { name: tagLabel() ?? "" } : null,
    plan:
      form.values.source === "workout" && form.values.planId ? { name: fitnessName() ?? "" } : null,
    exercise:
      form.values.source === "exercise" && form.values.exerciseId
        ? { name: fitnessName() ?? "" }
        : null,
  }));
  const placeholder = () =>
    words().targetMin !== null || words().targetMax !== null ? defaultName(words()) : "";
  const amountLabel = (which: "min" | "max") => {
    const base = form.values.bound === "range" ? (which === "min" ? "From" : "To") : "Amount";
    if (style() === "weight") return `${base} (${weightUnit()})`;
    const u = unit();
    if (
      style() === "plain" &&
      form.values.measure !== "count" &&
      u &&
      u.symbol &&
      u.kind !== "likert" &&
      u.kind !== "boolean"
    )
      return `${base} (${u.symbol})`;
    return base;
  };

  const save = () =>
    form.submit(async (v) => {
      const body = {
        name: v.name.trim() || defaultName(words()),
        notes: v.notes.trim(),
        source: v.source,
        metricId: v.source === "metric" ? v.metricId : null,
        ...(v.source === "review" && v.tagId ? { tagId: v.tagId } : g ? { tagId: null } : {}),
        ...(v.source === "workout" && v.planId ? { planId: v.planId } : g ? { planId: null } : {}),
        ...(v.source === "exercise" ? { exerciseId: v.exerciseId } : g ? { exerciseId: null } : {}),
        measure: v.measure,
        targetMin: v.bound !== "max" ? toStored(v.amountMin)! : null,
        targetMax: v.bound !== "min" ? toStored(v.amountMax)! : null,
        period: v.period || null,
        periodEvery: v.period ? Number(v.every) : 1,
        startsOn: v.startsOn,
        endsOn: v.endsOn || null,
      };
      const saved = g ? await updateGoal(g.id, body) : await createGoal(body);
      navigate(`/goals/${saved.id}`);
    });

  const DurationInput = (p: { which: "amountMin" | "amountMax" }) => {
    const secs = () => {
      const n = parseNumberEntry(form.values[p.which]);
      const f = form.values.measure === "duration" ? 1 : (unit()?.factor ?? 1);
      return n === undefined ? undefined : n * f;
    };
    const part = (k: "h" | "m" | "s") => {
      const s = secs();
      if (s === undefined) return "";
      return String(
        k === "h"
          ? Math.floor(s / 3600)
          : k === "m"
            ? Math.floor((s % 3600) / 60)
            : Math.round(s % 60),
      );
    };
    const set = (k: "h" | "m" | "s", text: string) => {
      const cur = {
        h: Number(part("h") || 0),
        m: Number(part("m") || 0),
        s: Number(part("s") || 0),
      };
      cur[k] = Number(text || 0);
      const total = cur.h * 3600 + cur.m * 60 + cur.s;
      const f = form.values.measure === "duration" ? 1 : (unit()?.factor ?? 1);
      form.set(p.which, String(total / f));
    };
    const id = form.fieldId(p.which);
    return (
      <fieldset class="duration-field" id={id} tabindex="-1">
        <legend>{amountLabel(p.which === "amountMin" ? "min" : "max")}</legend>
        <label>
          <input
            size={3}
            inputMode="numeric"
            aria-label="Hours"
            value={part("h")}
            onChange={(e) => set("h", e.currentTarget.value)}
          />{" "}
          h
        </label>
        <label>
          <input
            size={3}
            inputMode="numeric"
            aria-label="Minutes"
            value={part("m")}
            onChange={(e) => set("m", e.currentTarget.value)}
          />{" "}
          min
        </label>
        <label>
          <input
            size={3}
            inputMode="numeric"
            aria-label="Seconds"
            value={part("s")}
            onChange={(e) => set("s", e.currentTarget.value)}
          />{" "}
          s
        </label>
        <Show when={form.errors[p.which]}>
          <p class="field-error">{form.errors[p.which]}</p>
        </Show>
      </fieldset>
    );
  };
  const Amount = (p: { which: "amountMin" | "amountMax" }) => (
    <Show when={style() !== "duration"} fallback={<DurationInput which={p.which} />}>
      <Field
        id={form.fieldId(p.which)}
        label={amountLabel(p.which === "amountMin" ? "min" : "max")}
        error={form.errors[p.which]}
      >
        {(a) => (
          <input
            {...a}
            inputMode="decimal"
            value={form.values[p.which]}
            onInput={(e) => form.set(p.which, e.currentTarget.value)}
          />
        )}
      </Field>
    </Show>
  );

  return (
    <div class="page">
      <A class="back-link" href={g ? `/goals/${g.id}` : "/goals"}>
        {g ? g.name : "Goals"}
      </A>
      <h1>{g ? `Edit ${g.name}` : "New goal"}</h1>
      <form
        class="goal-form"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <form.ErrorSummary />
        <fieldset>
          <legend>Goal</legend>
          <Field
            id={form.fieldId("name")}
            label="Name"
            description="Optional; left blank it is named after what it tracks."
            error={form.errors.name}
          >
            {(a) => (
              <input
                {...a}
                placeholder={placeholder()}
                value={form.values.name}
                onInput={(e) => form.set("name", e.currentTarget.value)}
              />
            )}
          </Field>
          <Field id={form.fieldId("notes")} label="Notes" error={form.errors.notes}>
            {(a) => (
              <textarea
                {...a}
                rows={2}
                value={form.values.notes}
                onInput={(e) => form.set("notes", e.currentTarget.value)}
              />
            )}
          </Field>
        </fieldset>
        <fieldset>
          <legend>What to track</legend>
          <Show
            when={!prefilledSubject}
            fallback={
              <p class="goal-subject-line">
                Tracks{" "}
                {form.values.source === "review"
                  ? tagLabel()
                    ? `flashcards tagged “${tagLabel()}”`
                    : "flashcard reviews"
                  : form.values.source === "workout"
                    ? `workouts of “${fitnessName() ?? "this plan"}”`
                    : form.values.source === "exercise"
                      ? (fitnessName() ?? "this exercise")
                      : (metricName() ?? "this metric")}
              </p>
            }
          >
            <Field id={form.fieldId("source")} label="Track" error={form.errors.source}>
              {(a) => (
                <select
                  {...a}
                  value={form.values.source}
                  onChange={(e) => changeSource(e.currentTarget.value as GoalSource)}
                >
                  <For each={["metric", "review", "workout", "exercise"] as GoalSource[]}>
                    {(s) => (
                      <option value={s} selected={s === form.values.source}>
                        {sourceLabels[s]}
                      </option>
                    )}
                  </For>
                </select>
              )}
            </Field>
            <Show when={form.values.source === "review"}>
              <Field id={form.fieldId("tagId")} label="Only cards tagged" error={form.errors.tagId}>
                {(a) => (
                  <select
                    {...a}
                    value={form.values.tagId}
                    onChange={(e) => form.set("tagId", e.currentTarget.value)}
                  >
                    <option value="">All cards</option>
                    <For each={tags()?.items ?? []}>
                      {(t) => (
                        <option value={t.id} selected={t.id === form.values.tagId}>
                          {t.name}
                        </option>
                      )}
                    </For>
                  </select>
                )}
              </Field>
            </Show>
          </Show>
          <Show
            when={
              !prefilledSubject &&
              (form.values.source === "workout" || form.values.source === "exercise")
            }
          >
            <FitnessSubject
              source={form.values.source as "workout" | "exercise"}
              id={form.fieldId(form.values.source === "workout" ? "planId" : "exerciseId")}
              value={form.values.source === "workout" ? form.values.planId : form.values.exerciseId}
              name={fitnessName()}
              error={form.values.source === "exercise" ? form.errors.exerciseId : undefined}
              onChange={(id, name) => {
                form.set(form.values.source === "workout" ? "planId" : "exerciseId", id);
                setFitnessName(name);
              }}
            />
          </Show>
          <Show when={!prefilledSubject && form.values.source === "metric"}>
            <Field id={form.fieldId("metricId")} label="Metric" error={form.errors.metricId}>
              {(a) => (
                <select
                  {...a}
                  value={form.values.metricId}
                  onChange={(e) => form.set("metricId", e.currentTarget.value)}
                >
                  <option value="">Choose a metric</option>
                  <Show when={g?.metric && !metrics()?.items.some((m) => m.id === g!.metricId)}>
                    <option value={g!.metricId!}>{g!.metric!.name}</option>
                  </Show>
                  <For each={metrics()?.items ?? []}>
                    {(m) => <option value={m.id}>{m.name}</option>}
                  </For>
                </select>
              )}
            </Field>
          </Show>
          <Field id={form.fieldId("measure")} label="Measured as" error={form.errors.measure}>
            {(a) => (
              <select
                {...a}
                value={form.values.measure}
                onChange={(e) => changeMeasure(e.currentTarget.value as Measure)}
              >
                <For each={measuresFor(form.values.source, unit()?.kind)}>
                  {(m) => (
                    <option value={m} selected={m === form.values.measure}>
                      {measureLabel(form.values.source, m)}
                    </option>
                  )}
                </For>
              </select>
            )}
          </Field>
        </fieldset>
        <fieldset>
          <legend>Target</legend>
          <Field id={form.fieldId("bound")} label="Should be" error={form.errors.bound}>
            {(a) => (
              <select
                {...a}
                value={form.values.bound}
                onChange={(e) => form.set("bound", e.currentTarget.value as Bound)}
              >
                <option value="min">at least</option>
                <option value="max">at most</option>
                <option value="range">between</option>
              </select>
            )}
          </Field>
          <Show when={style() === "weight"}>
            <Field id="goal-weight-unit" label="Weight unit">
              {(a) => (
                <select
                  {...a}
                  value={weightUnit()}
                  onChange={(e) => {
                    const min = toStored(form.values.amountMin);
                    const max = toStored(form.values.amountMax);
                    setWeightUnit(e.currentTarget.value as "kg" | "lb");
                    form.set("amountMin", toShown(min ?? null));
                    form.set("amountMax", toShown(max ?? null));
                  }}
                >
                  <option value="kg">kg</option>
                  <option value="lb">lb</option>
                </select>
              )}
            </Field>
          </Show>
          <Show when={form.values.bound !== "max"}>
            <Amount which="amountMin" />
          </Show>
          <Show when={form.values.bound !== "min"}>
            <Amount which="amountMax" />
          </Show>
          <Field id={form.fieldId("period")} label="Per" error={form.errors.period}>
            {(a) => (
              <select
                {...a}
                value={form.values.period}
                onChange={(e) => {
                  const p = e.currentTarget.value as Period | "";
                  form.set("period", p);
                  if (!p) form.set("every", "1");
                }}
              >
                <option value="day">day</option>
                <option value="week">week</option>
                <option value="month">month</option>
                <option value="">over the whole window</option>
              </select>
            )}
          </Field>
          <Show when={form.values.period}>
            <Field
              id={form.fieldId("every")}
              label={`Every N ${form.values.period}s`}
              description="1 = every one; 2 = every other."
              error={form.errors.every}
            >
              {(a) => (
                <input
                  {...a}
                  inputMode="numeric"
                  value={form.values.every}
                  onInput={(e) => form.set("every", e.currentTarget.value)}
                />
              )}
            </Field>
          </Show>
        </fieldset>
        <fieldset>
          <legend>When</legend>
          <Field id={form.fieldId("startsOn")} label="Starts" error={form.errors.startsOn}>
            {(a) => (
              <input
                {...a}
                type="date"
                value={form.values.startsOn}
                onInput={(e) => form.set("startsOn", e.currentTarget.value)}
              />
            )}
          </Field>
          <Field
            id={form.fieldId("endsOn")}
            label="Until"
            description="Last day included. Leave empty to keep going."
            error={form.errors.endsOn}
          >
            {(a) => (
              <input
                {...a}
                type="date"
                value={form.values.endsOn}
                onInput={(e) => form.set("endsOn", e.currentTarget.value)}
              />
            )}
          </Field>
        </fieldset>
        <div class="row">
          <button type="submit" class="button primary" disabled={form.submitting()}>
            {g ? "Save" : "Create goal"}
          </button>
        </div>
      </form>
    </div>
  );
}
