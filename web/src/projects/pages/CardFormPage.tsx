import { createAsync, useNavigate, useParams, useSearchParams } from "@solidjs/router";
import { createEffect, createSignal, For, Show } from "solid-js";
import { usePreferences } from "../../lib/core/prefs/preferences";
import { Field, createForm } from "../../ui/form";
import { DetailsEditor } from "../DetailsEditor";
import { instantOfInput, localInput } from "../dates";
import { boardById, cardById, createCard, moveCard, updateCard } from "../data";
import type { Board, Card } from "../types";
import "../projects.css";

interface Values extends Record<string, unknown> {
  title: string;
  status: string;
  startAt: string;
  dueAt: string;
  details: string;
}

/** /projects/:projectId/items/create and /projects/:projectId/items/:itemId/edit. */
export default function CardFormPage() {
  const params = useParams();
  const loaded = createAsync(async () => {
    const [board, card] = await Promise.all([
      boardById(params.projectId!),
      params.itemId ? cardById(params.itemId) : Promise.resolve(undefined),
    ]);
    return { board, card };
  });
  return (
    <Show when={loaded()} keyed>
      {(l) => <CardForm board={l.board} card={l.card} />}
    </Show>
  );
}

function CardForm(props: { board: Board; card?: Card }) {
  const navigate = useNavigate();
  const [query] = useSearchParams();
  const prefs = usePreferences();
  const zone = () => prefs().timeZone;
  const queried = typeof query.status === "string" ? query.status : undefined;
  const initialStatus =
    props.card?.status ??
    (queried && props.board.statuses.includes(queried) ? queried : props.board.statuses[0]!);
  const form = createForm<Values>(
    {
      fields: {
        title: { label: "Title" },
        status: { label: "Status" },
        startAt: { label: "Start" },
        dueAt: { label: "Due" },
        details: { label: "Details" },
      },
      validate: (v) => {
        const start = instantOfInput(v.startAt, zone());
        const due = instantOfInput(v.dueAt, zone());
        return {
          title: !v.title.trim()
            ? "Required"
            : [...v.title.trim()].length > 100
              ? "At most 100 characters"
              : undefined,
          startAt:
            start === undefined
              ? "Enter a date and time."
              : start && due && start > due
                ? "Must not be after the due date."
                : undefined,
          dueAt: due === undefined ? "Enter a date and time." : undefined,
          details: [...v.details].length > 10000 ? "At most 10,000 characters" : undefined,
        };
      },
    },
    {
      title: props.card?.title ?? "",
      status: initialStatus,
      startAt: localInput(props.card?.startAt ?? null, zone()),
      dueAt: localInput(props.card?.dueAt ?? null, zone()),
      details: props.card?.details ?? "",
    },
  );
  const save = () =>
    form.submit(async (v) => {
      const body = {
        title: v.title.trim(),
        details: v.details,
        startAt: instantOfInput(v.startAt, zone()) ?? null,
        dueAt: instantOfInput(v.dueAt, zone()) ?? null,
      };
      if (props.card) {
        await updateCard(props.card.id, body);
        if (v.status !== props.card.status) {
          const others = props.board.items.filter(
            (c) => c.status === v.status && c.id !== props.card!.id,
          ).length;
          await moveCard(props.card.id, v.status, others);
        }
      } else {
        await createCard(props.board.id, { ...body, status: v.status });
      }
      navigate(`/projects/${props.board.id}`);
    });
  return (
    <div class="page projects-form-page">
      <h1>{props.card ? "Edit card" : "New card"}</h1>
      <p class="muted">On the {props.board.name} board.</p>
      <form
        class="stack"
        novalidate
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <form.ErrorSummary />
        <Field id={form.fieldId("title")} label="Title" error={form.errors.title}>
          {(a) => (
            <input
              {...a}
              value={form.values.title}
              onInput={(e) => form.set("title", e.currentTarget.value)}
            />
          )}
        </Field>
        <Field id={form.fieldId("status")} label="Status" error={form.errors.status}>
          {(a) => (
            <select
              {...a}
              value={form.values.status}
              onChange={(e) => form.set("status", e.currentTarget.value)}
            >
              <For each={props.board.statuses}>{(s) => <option value={s}>{s}</option>}</For>
            </select>
          )}
        </Field>
        <p class="muted">Times are in {zone()}.</p>
        <div class="row wrap">
          <Field id={form.fieldId("startAt")} label="Start" error={form.errors.startAt}>
            {(a) => (
              <input
                {...a}
                type="datetime-local"
                value={form.values.startAt}
                onInput={(e) => form.set("startAt", e.currentTarget.value)}
              />
            )}
          </Field>
          <Field id={form.fieldId("dueAt")} label="Due" error={form.errors.dueAt}>
            {(a) => (
              <input
                {...a}
                type="datetime-local"
                value={form.values.dueAt}
                onInput={(e) => form.set("dueAt", e.currentTarget.value)}
              />
            )}
          </Field>
        </div>
        <div class="field" classList={{ invalid: !!form.errors.details }}>
          <span class="label" id={`${form.fieldId("details")}-label`}>
            Details
          </span>
          <DetailsEditor
            id={form.fieldId("details")}
            label="Details"
            text={form.values.details}
            describedBy={form.errors.details ? `${form.fieldId("details")}-error` : undefined}
            onInput={(t) => form.set("details", t)}
          />
          <Show when={form.errors.details}>
            <p id={`${form.fieldId("details")}-error`} class="field-error">
              {form.errors.details}
            </p>
          </Show>
        </div>
        <div class="row">
          <button type="submit" class="button primary" disabled={form.submitting()}>
            {form.submitting() ? "Saving…" : "Save"}
          </button>
          <button
            type="button"
            class="button"
            onClick={() => navigate(`/projects/${props.board.id}`)}
          >
            Cancel
          </button>
        </div>
      </form>
    </div>
  );
}
