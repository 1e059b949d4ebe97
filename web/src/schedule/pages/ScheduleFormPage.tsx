import { A, createAsync, useNavigate, useParams, useSearchParams } from "@solidjs/router";
import { For, Show, createMemo, type JSX } from "solid-js";
import { Temporal } from "temporal-polyfill";
import { usePreferences } from "../../lib/core/prefs/preferences";
import { today as todayIn } from "../../lib/core/records/dates";
import { Field, createForm } from "../../ui/form";
import { noteTree } from "../../notes/data";
import { metricsPage } from "../../metrics/data";
import { plansPage } from "../../fitness/data";
import { createSchedule, scheduleById, splitSchedule, updateSchedule } from "../data";
import {
  editFormValues,
  formPayload,
  newFormValues,
  validateForm,
  withFreq,
  withKind,
  type ScheduleFormValues,
} from "../form";
import { builtKinds } from "../kinds";
import { readPrefill } from "../links";
import { nextDates } from "../rule";
import type { Freq, PlanKind, Schedule } from "../types";
import { previewText, wordingWithTime } from "../wording";
import { ScheduleNotFound } from "./ScheduleNotFound";
import "../schedule.css";

const weekdayLabels = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"];
const repeats: { freq: Freq; label: string }[] = [
  { freq: "once", label: "Doesn't repeat" },
  { freq: "day", label: "Every day" },
  { freq: "week", label: "Every week" },
  { freq: "month", label: "Every month" },
];
const unit: Record<Freq, string> = { once: "", day: "days", week: "weeks", month: "months" };

const fields = {
  name: { label: "Name" },
  kind: { label: "I plan to" },
  noteFolderId: { label: "Folder" },
  metricId: { label: "Metric" },
  planId: { label: "Plan" },
  freq: { label: "Repeats" },
  interval: { label: "Every" },
  byWeekday: { label: "On" },
  byMonthday: { label: "On day" },
  timeOfDay: { label: "At" },
  startsOn: { label: "Starts" },
  endsOn: { label: "Until" },
};

/** /schedule/create, /schedule/:id/edit and, with ?from=, the split of a schedule from a day on. */
export function ScheduleFormPage() {
  const params = useParams<{ id?: string }>();
  const [search] = useSearchParams();
  const existing = createAsync(async () =>
    params.id ? ((await scheduleById(params.id)) ?? null) : null,
  );
  const from = () =>
    /^\d{4}-\d{2}-\d{2}$/.test(String(search.from ?? "")) ? String(search.from) : undefined;
  const query = () => new URLSearchParams(search as Record<string, string>);
  return (
    <Show when={params.id} fallback={<ScheduleForm from={undefined} search={query()} />}>
      <Show when={existing() !== undefined}>
        <Show when={existing()} keyed fallback={<ScheduleNotFound />}>
          {(s) => <ScheduleForm schedule={s} from={from()} search={query()} />}
        </Show>
      </Show>
    </Show>
  );
}

function ScheduleForm(props: { schedule?: Schedule; from?: string; search: URLSearchParams }) {
  const prefs = usePreferences();
  const navigate = useNavigate();
  const today = todayIn(prefs().timeZone).toString();
  const prefill = readPrefill(props.search);
  const newTask = !props.schedule && prefill.kind === "task";
  const splitting = () => !!props.schedule && !!props.from;
  const initial = props.schedule
    ? editFormValues(props.schedule, props.from)
    : newFormValues(today, prefill);
  const tree = createAsync(() => noteTree());
  const folders = () => tree()?.folders ?? [];
  const metricList = createAsync(() => metricsPage(false));
  const metrics = () => (metricList()?.items ?? []) as { id: string; name: string }[];
  const planList = createAsync(() => plansPage(""));
  const plans = () => (planList()?.items ?? []) as { id: string; name: string }[];

  const form = createForm<ScheduleFormValues>({ fields, validate: validateForm }, initial);
  const v = form.values;
  const set = (patch: Partial<ScheduleFormValues>) =>
    Object.entries(patch).forEach(([k, x]) =>
      form.set(k as keyof ScheduleFormValues & string, x as never),
    );

  const rule = createMemo(() => ({
    freq: v.freq,
    interval: Number(v.interval) || 1,
    byWeekday: [...v.byWeekday],
    byMonthday: [...v.byMonthday],
    startsOn: v.startsOn || today,
    endsOn: v.freq === "once" ? null : v.endsOn || null,
    weekStartDay: props.schedule?.weekStartDay ?? prefs().weekStartDay,
  }));
  const wording = () => wordingWithTime(rule(), v.timeOfDay || null);
  const preview = () => previewText(nextDates(rule(), 5, today));

  const title = () => {
    if (!props.schedule) return newTask ? "New task" : "New schedule";
    if (splitting())
      return `Change ${props.schedule.name} from ${Temporal.PlainDate.from(props.from!).toLocaleString("en-US", { month: "short", day: "numeric" })}`;
    return `Edit ${props.schedule.name}`;
  };
  const startLabel = () => (splitting() ? "From" : v.freq === "once" ? "Date" : "Starts");

  const submit = (e: Event) => {
    e.preventDefault();
    void form.submit(async (values) => {
      const subject =
        values.kind === "metric"
          ? metrics().find((m) => m.id === values.metricId)?.name
          : values.kind === "workout"
            ? plans().find((p) => p.id === values.planId)?.name
            : (folders().find((f) => f.id === values.noteFolderId) as { name: string } | undefined)
                ?.name;
      const body = formPayload(values, subject);
      if (props.schedule && props.from) {
        await splitSchedule(props.schedule.id, { ...body, fromDate: values.startsOn });
      } else if (props.schedule) {
        await updateSchedule(props.schedule.id, body);
      } else {
        await createSchedule(body);
      }
      navigate("/schedule");
    });
  };

  const toggle = (list: number[], n: number) =>
    list.includes(n) ? list.filter((x) => x !== n) : [...list, n];

  const Toggles = (p: {
    id: string;
    label: string;
    values: { n: number; label: string }[];
    selected: number[];
    onToggle: (n: number) => void;
    error?: string;
    note?: string;
  }): JSX.Element => (
    <fieldset
      class="field schedule-toggles"
      classList={{ invalid: !!p.error }}
      id={p.id}
      tabindex="-1"
    >
      <legend>{p.label}</legend>
      <Show when={p.note}>
        <p class="field-description">{p.note}</p>
      </Show>
      <div class="toggle-row">
        <For each={p.values}>
          {(x) => (
            <button
              type="button"
              class="toggle"
              aria-pressed={p.selected.includes(x.n)}
              onClick={() => p.onToggle(x.n)}
            >
              {x.label}
            </button>
          )}
        </For>
      </div>
      <Show when={p.error}>
        <p class="field-error">{p.error}</p>
      </Show>
    </fieldset>
  );

  return (
    <div class="page narrow schedule-form-page">
      <A class="back-link" href="/schedule">
        Schedule
      </A>
      <h1>{title()}</h1>
      <Show when={splitting()}>
        <p class="lead">
          Your changes apply from the date below on. Everything before it keeps the schedule as it
          is, with its history.
        </p>
      </Show>
      <form onSubmit={submit} novalidate>
        <form.ErrorSummary />
        <Field id={form.fieldId("name")} label="Name" error={form.errors.name}>
          {(a) => (
            <input
              {...a}
              type="text"
              value={v.name}
              onInput={(e) => form.set("name", e.currentTarget.value)}
            />
          )}
        </Field>
        <Show when={!newTask}>
          <Field id={form.fieldId("kind")} label="I plan to" error={form.errors.kind}>
            {(a) => (
              <select
                {...a}
                value={v.kind}
                onChange={(e) => set(withKind(e.currentTarget.value as PlanKind))}
              >
                <For each={builtKinds()}>{(k) => <option value={k.kind}>{k.label}</option>}</For>
              </select>
            )}
          </Field>
          <Show when={v.kind === "metric"}>
            <Field id={form.fieldId("metricId")} label="Metric" error={form.errors.metricId}>
              {(a) => (
                <select
                  {...a}
                  value={v.metricId}
                  onChange={(e) => form.set("metricId", e.currentTarget.value)}
                >
                  <option value="">Choose a metric</option>
                  <For each={metrics()}>{(m) => <option value={m.id}>{m.name}</option>}</For>
                </select>
              )}
            </Field>
          </Show>
          <Show when={v.kind === "workout"}>
            <Field id={form.fieldId("planId")} label="Plan" error={form.errors.planId}>
              {(a) => (
                <select
                  {...a}
                  value={v.planId}
                  onChange={(e) => form.set("planId", e.currentTarget.value)}
                >
                  <option value="">Any plan</option>
                  <For each={plans()}>{(p) => <option value={p.id}>{p.name}</option>}</For>
                </select>
              )}
            </Field>
          </Show>
          <Show when={v.kind === "note"}>
            <Field
              id={form.fieldId("noteFolderId")}
              label="Folder"
              error={form.errors.noteFolderId}
            >
              {(a) => (
                <select
                  {...a}
                  value={v.noteFolderId}
                  onChange={(e) => form.set("noteFolderId", e.currentTarget.value)}
                >
                  <option value="">Any folder</option>
                  <For each={folders()}>{(f) => <option value={f.id}>{f.name}</option>}</For>
                </select>
              )}
            </Field>
          </Show>
          <Field id={form.fieldId("freq")} label="Repeats" error={form.errors.freq}>
            {(a) => (
              <select
                {...a}
                value={v.freq}
                onChange={(e) => set(withFreq({ ...v }, e.currentTarget.value as Freq))}
              >
                <For each={repeats}>{(r) => <option value={r.freq}>{r.label}</option>}</For>
              </select>
            )}
          </Field>
        </Show>
        <Show when={v.freq !== "once"}>
          <Field
            id={form.fieldId("interval")}
            label={`Every N ${unit[v.freq]}`}
            description="1 = every one; 2 = every other."
            error={form.errors.interval}
          >
            {(a) => (
              <input
                {...a}
                type="number"
                min="1"
                max="1000"
                inputmode="numeric"
                value={v.interval}
                onInput={(e) => form.set("interval", e.currentTarget.value)}
              />
            )}
          </Field>
        </Show>
        <Show when={v.freq === "week"}>
          <Toggles
            id={form.fieldId("byWeekday")}
            label="On"
            values={weekdayLabels.map((label, i) => ({ n: i + 1, label }))}
            selected={v.byWeekday}
            onToggle={(n) => form.set("byWeekday", toggle(v.byWeekday, n))}
            error={form.errors.byWeekday}
          />
        </Show>
        <Show when={v.freq === "month"}>
          <Toggles
            id={form.fieldId("byMonthday")}
            label="On day"
            note="Months without a day 29, 30 or 31 skip it; “Last day” always lands."
            values={[
              ...Array.from({ length: 31 }, (_, i) => ({ n: i + 1, label: String(i + 1) })),
              { n: -1, label: "Last day" },
            ]}
            selected={v.byMonthday}
            onToggle={(n) => form.set("byMonthday", toggle(v.byMonthday, n))}
            error={form.errors.byMonthday}
          />
        </Show>
        <Field
          id={form.fieldId("timeOfDay")}
          label="At"
          description="Leave empty for any time that day."
          error={form.errors.timeOfDay}
        >
          {(a) => (
            <input
              {...a}
              type="time"
              value={v.timeOfDay}
              onInput={(e) => form.set("timeOfDay", e.currentTarget.value)}
            />
          )}
        </Field>
        <Field id={form.fieldId("startsOn")} label={startLabel()} error={form.errors.startsOn}>
          {(a) => (
            <input
              {...a}
              type="date"
              value={v.startsOn}
              onInput={(e) => form.set("startsOn", e.currentTarget.value)}
            />
          )}
        </Field>
        <Show when={v.freq !== "once"}>
          <Field
            id={form.fieldId("endsOn")}
            label="Until"
            description="Last day included. Leave empty to repeat forever."
            error={form.errors.endsOn}
          >
            {(a) => (
              <input
                {...a}
                type="date"
                value={v.endsOn}
                onInput={(e) => form.set("endsOn", e.currentTarget.value)}
              />
            )}
          </Field>
        </Show>
        <div class="schedule-preview" aria-live="polite">
          <p class="schedule-wording">{wording()}</p>
          <p class="muted">{preview()}</p>
        </div>
        <div class="form-actions">
          <button type="submit" class="button primary" disabled={form.submitting()}>
            {form.submitting() ? "Saving…" : "Save"}
          </button>
          <A class="button" href="/schedule">
            Cancel
          </A>
        </div>
      </form>
    </div>
  );
}
