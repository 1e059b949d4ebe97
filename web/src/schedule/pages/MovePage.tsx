import { A, createAsync, useNavigate, useParams, useSearchParams } from "@solidjs/router";
import { Show } from "solid-js";
import { Temporal } from "temporal-polyfill";
import { Field, createForm } from "../../ui/form";
import { moveOccurrence, scheduleById } from "../data";
import type { Schedule } from "../types";
import { time12 } from "../wording";
import { ScheduleNotFound } from "./ScheduleNotFound";
import "../schedule.css";

const isDay = (v: unknown): v is string =>
  typeof v === "string" && /^\d{4}-\d{2}-\d{2}$/.test(v) && !Number.isNaN(Date.parse(v));
const isTime = (v: unknown): v is string => typeof v === "string" && /^\d{2}:\d{2}$/.test(v);

/** /schedule/:id/move?date=…: moves one occurrence to another day or time. */
export function MovePage() {
  const params = useParams<{ id: string }>();
  const [search] = useSearchParams();
  const existing = createAsync(async () => (await scheduleById(params.id)) ?? null);
  return (
    <Show when={existing() !== undefined}>
      <Show when={existing()} keyed fallback={<ScheduleNotFound />}>
        {(s) => (
          <Show
            when={isDay(search.date)}
            fallback={
              <div class="page narrow">
                <h1>Move occurrence</h1>
                <p>Open the occurrence on the calendar and choose Move there.</p>
              </div>
            }
          >
            <MoveForm
              schedule={s}
              original={String(search.date)}
              to={isDay(search.to) ? search.to : undefined}
              time={isTime(search.time) ? search.time : undefined}
            />
          </Show>
        )}
      </Show>
    </Show>
  );
}

function MoveForm(props: { schedule: Schedule; original: string; to?: string; time?: string }) {
  const navigate = useNavigate();
  const given = props.to !== undefined || props.time !== undefined;
  const form = createForm<{ date: string; time: string }>(
    {
      fields: { date: { label: "Date" }, time: { label: "Time" } },
      validate: (v) => ({ date: v.date ? undefined : "Choose a date" }),
      aliases: { timeOfDay: "time" },
    },
    {
      date: props.to ?? props.original,
      time: given ? (props.time ?? "") : (props.schedule.timeOfDay?.slice(0, 5) ?? ""),
    },
  );
  const explanation = () => {
    if (props.schedule.freq === "once") return "Pick the new day and time.";
    const day = Temporal.PlainDate.from(props.original).toLocaleString("en-US", {
      weekday: "long",
      month: "long",
      day: "numeric",
    });
    const when = props.schedule.timeOfDay ? time12(props.schedule.timeOfDay) : "any time";
    return `Only the ${day} occurrence moves. The schedule keeps its usual days and ${when}.`;
  };
  const submit = (e: Event) => {
    e.preventDefault();
    void form.submit(async (v) => {
      await moveOccurrence(props.schedule.id, props.original, v.date, v.time || null);
      navigate(`/schedule?view=day&date=${v.date}`);
    });
  };
  return (
    <div class="page narrow">
      <A class="back-link" href="/schedule">
        Schedule
      </A>
      <h1>Move occurrence</h1>
      <p class="lead">
        {props.schedule.name}. {explanation()}
      </p>
      <form onSubmit={submit} novalidate>
        <form.ErrorSummary />
        <Field id={form.fieldId("date")} label="Date" error={form.errors.date}>
          {(a) => (
            <input
              {...a}
              type="date"
              value={form.values.date}
              onInput={(e) => form.set("date", e.currentTarget.value)}
            />
          )}
        </Field>
        <Field
          id={form.fieldId("time")}
          label="Time"
          description="Leave empty for any time that day."
          error={form.errors.time}
        >
          {(a) => (
            <input
              {...a}
              type="time"
              value={form.values.time}
              onInput={(e) => form.set("time", e.currentTarget.value)}
            />
          )}
        </Field>
        <div class="form-actions">
          <button type="submit" class="button primary" disabled={form.submitting()}>
            {form.submitting() ? "Moving…" : "Move"}
          </button>
          <A class="button" href="/schedule">
            Cancel
          </A>
        </div>
      </form>
    </div>
  );
}
