import { A, createAsync, useNavigate, useParams } from "@solidjs/router";
import { Show, createSignal } from "solid-js";
import { displayMessage, orUndefinedIfNotFound } from "../../lib/core/api/errors";
import { deleteOneTexts } from "../../lib/core/records/confirmTexts";
import { confirmAction } from "../../lib/core/shell/confirm";
import { Field, createForm } from "../../ui/form";
import { createPreset, deletePreset, presetById, updatePreset, type PresetInput } from "../data";
import { defaultConfig, maxRecordedSeconds } from "../run";
import type { Preset } from "../presets";
import { TargetChoice, type Choice } from "./TargetChoice";
import { deletedMessage } from "./deleted";
import "../timers.css";

type Kind = Preset["kind"];

interface Values extends Record<string, unknown> {
  name: string;
  kind: Kind;
  hours: string;
  minutes: string;
  seconds: string;
  focus: string;
  short: string;
  long: string;
  rounds: string;
  choice: Choice;
}

const kindTexts: { kind: Kind; label: string; text: string }[] = [
  {
    kind: "pomodoro",
    label: "Pomodoro",
    text: "Focus sessions with short breaks, and a long break after the last session.",
  },
  { kind: "countdown", label: "Countdown", text: "Counts down from a length you set." },
  { kind: "stopwatch", label: "Stopwatch", text: "Counts up until you stop it." },
];

/** A length's message, or undefined: missing or not above zero, below a second, above 7 days. */
export function lengthMessage(seconds: number, missing: string): string | undefined {
  if (!Number.isFinite(seconds) || seconds <= 0) return missing;
  if (Math.round(seconds) < 1) return "At least a second.";
  if (Math.round(seconds) > maxRecordedSeconds) return "At most 7 days.";
  return undefined;
}

const num = (v: string) => (v.trim() === "" ? NaN : Number(v));
const minutesOf = (s: number | null, fallback: number) => String((s ?? fallback) / 60);

/** /timers/create and /timers/:id/edit. */
export default function PresetFormPage() {
  const params = useParams();
  const loaded = createAsync(async () =>
    params.id
      ? ((await orUndefinedIfNotFound(presetById(params.id))) ?? ("missing" as const))
      : ("new" as const),
  );
  return (
    <Show when={loaded()} keyed>
      {(l) =>
        l === "missing" ? (
          <div class="page">
            <h1>Timer not found</h1>
            <p>This timer no longer exists.</p>
            <A href="/timers">Back to Timers</A>
          </div>
        ) : (
          <PresetForm preset={l === "new" ? null : l} />
        )
      }
    </Show>
  );
}

function PresetForm(props: { preset: Preset | null }) {
  const navigate = useNavigate();
  const p = props.preset;
  const countdown = p?.countdownSeconds ?? 600;
  const form = createForm<Values>(
    {
      fields: {
        name: { label: "Name" },
        kind: { label: "Type" },
        hours: { label: "Hours" },
        minutes: { label: "Minutes" },
        seconds: { label: "Length" },
        focus: { label: "Focus (min)" },
        short: { label: "Short break (min)" },
        long: { label: "Long break (min)" },
        rounds: { label: "Sessions per cycle" },
        choice: { label: "Track time to" },
      },
      validate: (v) => {
        const name = v.name.trim();
        const r = num(v.rounds);
        const total =
          (num(v.hours) || 0) * 3600 + (num(v.minutes) || 0) * 60 + (num(v.seconds) || 0);
        return {
          name: !name
            ? "Give the timer a name."
            : [...name].length > 100
              ? "Keep the name to 100 characters."
              : undefined,
          seconds: v.kind === "countdown" ? lengthMessage(total, "Set a length.") : undefined,
          focus:
            v.kind === "pomodoro"
              ? lengthMessage(num(v.focus) * 60, "Enter the focus length.")
              : undefined,
          short:
            v.kind === "pomodoro"
              ? lengthMessage(num(v.short) * 60, "Enter the break length.")
              : undefined,
          long:
            v.kind === "pomodoro"
              ? lengthMessage(num(v.long) * 60, "Enter the break length.")
              : undefined,
          rounds:
            v.kind !== "pomodoro"
              ? undefined
              : !Number.isInteger(r) || r < 1
                ? "Enter a whole number of sessions."
                : r > 100
                  ? "At most 100 sessions."
                  : undefined,
          choice: v.choice.kind === "metric" && !v.choice.metric ? "Choose a metric." : undefined,
        };
      },
      aliases: {
        countdownSeconds: "seconds",
        focusSeconds: "focus",
        shortBreakSeconds: "short",
        longBreakSeconds: "long",
        metricId: "choice",
        projectId: "choice",
      },
    },
    {
      name: p?.name ?? "",
      kind: p?.kind ?? "pomodoro",
      hours: String(Math.floor(countdown / 3600)),
      minutes: String(Math.floor((countdown % 3600) / 60)),
      seconds: String(countdown % 60),
      focus: minutesOf(p?.focusSeconds ?? null, defaultConfig.focus),
      short: minutesOf(p?.shortBreakSeconds ?? null, defaultConfig.short),
      long: minutesOf(p?.longBreakSeconds ?? null, defaultConfig.long),
      rounds: String(p?.rounds ?? defaultConfig.rounds),
      choice:
        p?.metricId && p.metricName
          ? {
              kind: "metric",
              metric: {
                kind: "metric",
                metricId: p.metricId,
                metricName: p.metricName,
                factor: p.metricFactor ?? 1,
                offset: p.metricOffset ?? 0,
              },
            }
          : { kind: "none" },
    },
  );
  const [actionError, setActionError] = createSignal<string>();

  const save = () =>
    form.submit(async (v) => {
      const body: PresetInput = { name: v.name.trim(), kind: v.kind };
      if (v.kind === "countdown") {
        body.countdownSeconds = Math.round(
          (num(v.hours) || 0) * 3600 + (num(v.minutes) || 0) * 60 + (num(v.seconds) || 0),
        );
      } else if (v.kind === "pomodoro") {
        body.focusSeconds = Math.round(num(v.focus) * 60);
        body.shortBreakSeconds = Math.round(num(v.short) * 60);
        body.longBreakSeconds = Math.round(num(v.long) * 60);
        body.rounds = num(v.rounds);
      }
      if (v.choice.kind === "metric" && v.choice.metric) body.metricId = v.choice.metric.metricId;
      if (p) await updatePreset(p.id, body);
      else await createPreset(body);
      navigate("/timers");
    });

  const remove = async () => {
    setActionError(undefined);
    const ok = await confirmAction(deleteOneTexts({ kind: "timer", name: p!.name }));
    if (!ok) return;
    try {
      await deletePreset(p!.id);
      deletedMessage.set(p!.name);
      navigate("/timers");
    } catch (e) {
      setActionError(`Could not delete timer: ${displayMessage(e)}`);
    }
  };

  const numberInput =
    (
      key: "hours" | "minutes" | "seconds" | "focus" | "short" | "long" | "rounds",
      step: string,
      min: string,
    ) =>
    (a: { id: string; "aria-invalid": boolean; "aria-describedby": string | undefined }) => (
      <input
        {...a}
        type="number"
        inputmode="decimal"
        step={step}
        min={min}
        value={form.values[key]}
        onInput={(e) => form.set(key, e.currentTarget.value)}
      />
    );

  return (
    <div class="page timers-page">
      <A class="back-link" href="/timers">
        Timers
      </A>
      <h1>{p ? "Edit timer" : "New timer"}</h1>
      <p class="lead">A saved timer appears on the timer page, ready to start with one click.</p>
      <form
        class="timer-form"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <form.ErrorSummary />
        <Field id={form.fieldId("name")} label="Name" error={form.errors.name}>
          {(a) => (
            <input
              {...a}
              required
              value={form.values.name}
              onInput={(e) => form.set("name", e.currentTarget.value)}
            />
          )}
        </Field>
        <fieldset class="choice-group stack" id={form.fieldId("kind")} tabindex="-1">
          <legend>Type</legend>
          {kindTexts.map((k) => (
            <label class="choice">
              <input
                type="radio"
                name="timer-kind"
                checked={form.values.kind === k.kind}
                onChange={() => form.set("kind", k.kind)}
              />
              <span>
                {k.label}
                <span class="field-description"> {k.text}</span>
              </span>
            </label>
          ))}
        </fieldset>
        <Show when={form.values.kind === "countdown"}>
          <fieldset class="timer-length">
            <legend>Length</legend>
            <Field id={form.fieldId("hours")} label="Hours" error={form.errors.hours}>
              {numberInput("hours", "1", "0")}
            </Field>
            <Field id={form.fieldId("minutes")} label="Minutes" error={form.errors.minutes}>
              {numberInput("minutes", "1", "0")}
            </Field>
            <Field id={form.fieldId("seconds")} label="Seconds" error={form.errors.seconds}>
              {numberInput("seconds", "1", "0")}
            </Field>
          </fieldset>
        </Show>
        <Show when={form.values.kind === "pomodoro"}>
          <Field id={form.fieldId("focus")} label="Focus (min)" error={form.errors.focus}>
            {numberInput("focus", "any", "0.5")}
          </Field>
          <Field id={form.fieldId("short")} label="Short break (min)" error={form.errors.short}>
            {numberInput("short", "any", "0.5")}
          </Field>
          <Field id={form.fieldId("long")} label="Long break (min)" error={form.errors.long}>
            {numberInput("long", "any", "0.5")}
          </Field>
          <Field id={form.fieldId("rounds")} label="Sessions per cycle" error={form.errors.rounds}>
            {numberInput("rounds", "1", "1")}
          </Field>
        </Show>
        <div id={form.fieldId("choice")} tabindex="-1">
          <TargetChoice
            choice={form.values.choice}
            onChange={(c) => form.set("choice", c)}
            error={form.errors.choice}
          />
        </div>
        <div class="form-actions">
          <button type="submit" class="button primary" disabled={form.submitting()}>
            {p ? "Save" : "Save timer"}
          </button>
          <A class="button" href="/timers">
            Cancel
          </A>
          <Show when={p}>
            <button type="button" class="button danger" onClick={() => void remove()}>
              Delete
            </button>
          </Show>
        </div>
        <Show when={actionError()}>
          <p class="form-error" role="alert">
            {actionError()}
          </p>
        </Show>
      </form>
    </div>
  );
}
