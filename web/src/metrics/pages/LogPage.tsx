import { A, createAsync, useNavigate, useParams, useSearchParams } from "@solidjs/router";
import { createSignal, For, Show } from "solid-js";
import { Temporal } from "temporal-polyfill";
import { orUndefinedIfNotFound } from "../../lib/core/api/errors";
import { usePreferences } from "../../lib/core/prefs/preferences";
import { Field, createForm } from "../../ui/form";
import { ToggleSwitch } from "../../ui/Switch";
import { parseNumberEntry } from "../../lib/core/records/numbers";
import { changeEntry, entryById, logEntry, metricById } from "../data";
import { checkEntryValue, formatValue, likertLabels } from "../format";
import { logPrefill } from "../prefill";
import { NotFound } from "../../ui/records";
import { MetricMissing } from "./MetricFormPage";
import type { Entry, Metric } from "../types";
import { boardById } from "../../projects/data";
import type { Card } from "../../projects/types";
import "../metrics.css";

interface Values extends Record<string, unknown> {
  when: string;
  number: string;
  yes: boolean;
  likert: string;
  note: string;
}

/** /metrics/:metricId/log (query `date`, `time`) and /metrics/:metricId/logs/:logId/edit. */
export default function LogPage() {
  const params = useParams();
  const loaded = createAsync(async () => {
    const metric = await orUndefinedIfNotFound(metricById(params.metricId!));
    if (!metric) return "missing" as const;
    // A project's time metric offers the project's cards.
    const cards = metric.projectId
      ? ((await boardById(metric.projectId).catch(() => undefined))?.items ?? [])
      : [];
    if (!params.logId) return { metric, entry: undefined, cards };
    const entry = await orUndefinedIfNotFound(entryById(params.metricId!, params.logId));
    return entry ? { metric, entry, cards } : ("no-entry" as const);
  });
  return (
    <Show when={loaded()} keyed>
      {(l) =>
        l === "missing" ? (
          <MetricMissing />
        ) : l === "no-entry" ? (
          <NotFound
            title="Entry not found"
            text="This entry no longer exists."
            back={`/metrics/${params.metricId}/logs`}
            backLabel="Back to History"
          />
        ) : (
          <LogForm metric={l.metric} entry={l.entry} cards={l.cards} />
        )
      }
    </Show>
  );
}

function LogForm(props: { metric: Metric; entry?: Entry; cards: Card[] }) {
  const m = props.metric;
  const e = props.entry;
  const [cardId, setCardId] = createSignal(e?.projectItemId ?? "");
  const navigate = useNavigate();
  const [search] = useSearchParams();
  const prefs = usePreferences();
  const zone = prefs().timeZone;
  const prefill = logPrefill(
    Temporal.Now.zonedDateTimeISO(zone),
    typeof search.date === "string" ? search.date : undefined,
    typeof search.time === "string" ? search.time : undefined,
  );
  let whenChanged = prefill.prefilled;
  const kind = m.unit.kind;
  const form = createForm<Values>(
    {
      fields: {
        when: { label: "When" },
        number: { label: "Value" },
        yes: { label: "Value" },
        likert: { label: "Your answer" },
        note: { label: "Note" },
      },
      validate: (v) => {
        const out: Partial<Record<keyof Values & string, string>> = {};
        if (!e) {
          if (!v.when) out.when = "Choose when it happened";
          else {
            try {
              Temporal.PlainDateTime.from(v.when);
            } catch {
              out.when = "Choose a valid date and time";
            }
          }
        }
        if (kind === "likert" && v.likert === "") out.likert = "Pick an answer";
        if (kind !== "likert" && kind !== "boolean") {
          const n = parseNumberEntry(v.number);
          const msg = checkEntryValue(n, m.unit);
          if (msg) out.number = msg;
        }
        if (v.note.length > 10000) out.note = "At most 10,000 characters";
        return out;
      },
      aliases: {
        value: kind === "likert" ? "likert" : kind === "boolean" ? "yes" : "number",
        occurredAt: "when",
      },
    },
    {
      when: prefill.when,
      number: e && typeof e.value === "number" && kind !== "likert" ? String(e.value) : "",
      yes: e ? e.value === true : false,
      likert: e && kind === "likert" ? String(e.value) : "",
      note: e?.note ?? "",
    },
  );
  const save = () =>
    form.submit(async (v) => {
      const value =
        kind === "boolean"
          ? v.yes
          : kind === "likert"
            ? Number(v.likert)
            : parseNumberEntry(v.number)!;
      const note = v.note.trim() ? v.note : undefined;
      if (e) {
        await changeEntry(m.id, e.id, {
          value,
          note: v.note,
          ...(m.projectId ? { projectItemId: cardId() || null } : {}),
        });
      } else {
        const occurredAt = whenChanged
          ? Temporal.PlainDateTime.from(v.when)
              .toZonedDateTime(zone)
              .toInstant()
              .toString({ fractionalSecondDigits: 3 })
          : undefined;
        await logEntry(m.id, {
          value,
          ...(note ? { note } : {}),
          ...(occurredAt ? { occurredAt } : {}),
          ...(cardId() ? { projectItemId: cardId() } : {}),
        });
      }
      navigate(`/metrics/${m.id}`);
    });
  const when = e
    ? Temporal.Instant.from(e.occurredAt).toZonedDateTimeISO(zone).toPlainDate().toString()
    : "";

  return (
    <div class="page">
      <A class="back-link" href={`/metrics/${m.id}`}>
        {m.name}
      </A>
      <h1>{e ? `Edit entry from ${when}` : `Log ${m.name}`}</h1>
      <Show when={!e}>
        <p class="lead">
          Record a new entry. It defaults to right now; pick an earlier time to log something from
          the past.
        </p>
      </Show>
      <form
        class="metric-form"
        noValidate
        onSubmit={(ev) => {
          ev.preventDefault();
          void save();
        }}
      >
        <form.ErrorSummary />
        <Show when={!e}>
          <Field
            id={form.fieldId("when")}
            label="When"
            description="Defaults to now."
            error={form.errors.when}
          >
            {(a) => (
              <input
                {...a}
                type="datetime-local"
                value={form.values.when}
                onInput={(ev) => {
                  whenChanged = true;
                  form.set("when", ev.currentTarget.value);
                }}
              />
            )}
          </Field>
        </Show>
        <Show when={kind === "boolean"}>
          <ToggleSwitch
            id={form.fieldId("yes")}
            label={m.name}
            checked={form.values.yes}
            onChange={(on) => form.set("yes", on)}
          />
        </Show>
        <Show when={kind === "likert"}>
          <fieldset
            id={form.fieldId("likert")}
            tabindex="-1"
            aria-describedby={form.errors.likert ? `${form.fieldId("likert")}-error` : undefined}
          >
            <legend>Your answer</legend>
            <Show when={m.statement}>
              <p>“{m.statement}”</p>
            </Show>
            <For each={likertLabels}>
              {(label, i) => (
                <label class="choice">
                  <input
                    type="radio"
                    name="likert"
                    value={i()}
                    checked={form.values.likert === String(i())}
                    onChange={() => form.set("likert", String(i()))}
                  />
                  {label}
                </label>
              )}
            </For>
            <Show when={form.errors.likert}>
              <p id={`${form.fieldId("likert")}-error`} class="field-error">
                {form.errors.likert}
              </p>
            </Show>
          </fieldset>
        </Show>
        <Show when={kind !== "boolean" && kind !== "likert"}>
          <Field
            id={form.fieldId("number")}
            label={m.unit.symbol ? `Value (${m.unit.symbol})` : "Value"}
            error={form.errors.number}
          >
            {(a) => (
              <input
                {...a}
                inputMode="decimal"
                value={form.values.number}
                onInput={(ev) => form.set("number", ev.currentTarget.value)}
              />
            )}
          </Field>
          <Show when={kind === "duration" && parseNumberEntry(form.values.number) !== undefined}>
            <p class="muted" aria-live="polite">
              {formatValue(parseNumberEntry(form.values.number)!, m.unit)}
            </p>
          </Show>
        </Show>
        <Field id={form.fieldId("note")} label="Note" error={form.errors.note}>
          {(a) => (
            <textarea
              {...a}
              rows={3}
              value={form.values.note}
              onInput={(ev) => form.set("note", ev.currentTarget.value)}
            />
          )}
        </Field>
        <Show when={m.projectId}>
          <div class="field">
            <label for="log-card">Card</label>
            <p id="log-card-desc" class="field-description">
              Which card this time was spent on.
            </p>
            <select
              id="log-card"
              aria-describedby="log-card-desc"
              value={cardId()}
              onChange={(ev) => setCardId(ev.currentTarget.value)}
            >
              <option value="">The project in general</option>
              <For each={props.cards}>{(c) => <option value={c.id}>{c.title}</option>}</For>
            </select>
          </div>
        </Show>
        <div class="row">
          <button type="submit" class="button primary" disabled={form.submitting()}>
            {e ? "Save entry" : "Log"}
          </button>
        </div>
      </form>
    </div>
  );
}
