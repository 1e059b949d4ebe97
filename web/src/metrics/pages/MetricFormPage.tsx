import { A, createAsync, useNavigate, useParams } from "@solidjs/router";
import { createEffect, createSignal, For, Show } from "solid-js";
import { displayMessage, orUndefinedIfNotFound } from "../../lib/core/api/errors";
import { Field, createForm } from "../../ui/form";
import { ToggleSwitch } from "../../ui/Switch";
import {
  createMetric,
  createUnit,
  deleteMetric,
  metricById,
  unitsPage,
  updateMetric,
} from "../data";
import {
  baseUnitOf,
  dailyAggLabels,
  dailyAggsFor,
  defaultDailyAgg,
  defaultSeveralPerDay,
  unitCode,
  unitKindLabels,
  unitLabel,
} from "../format";
import { NotFound } from "../../ui/records";
import type { DailyAgg, Metric, UnitKind } from "../types";
import "../metrics.css";

const NEW_UNIT = "new";
const customKinds = (Object.keys(unitKindLabels) as UnitKind[]).filter((k) => k !== "likert");

interface Values extends Record<string, unknown> {
  name: string;
  description: string;
  unitId: string;
  unitName: string;
  unitSymbol: string;
  unitKind: UnitKind;
  unitFactor: string;
  statement: string;
  several: boolean;
  dailyAgg: DailyAgg;
}

/** /metrics/create and /metrics/:metricId/edit. */
export default function MetricFormPage() {
  const params = useParams();
  const loaded = createAsync(async () =>
    params.metricId
      ? ((await orUndefinedIfNotFound(metricById(params.metricId))) ?? ("missing" as const))
      : ("new" as const),
  );
  return (
    <Show when={loaded()} keyed>
      {(l) =>
        l === "missing" ? <MetricMissing /> : <MetricForm metric={l === "new" ? null : l} />
      }
    </Show>
  );
}

export function MetricMissing() {
  return (
    <NotFound
      title="Metric not found"
      text="This metric no longer exists."
      back="/metrics"
      backLabel="Back to Metrics"
    />
  );
}

function MetricForm(props: { metric: Metric | null }) {
  const navigate = useNavigate();
  const [unitQuery, setUnitQuery] = createSignal("");
  const units = createAsync(() => unitsPage(unitQuery()));
  const m = props.metric;
  const form = createForm<Values>(
    {
      fields: {
        name: { label: "Name" },
        description: { label: "Description" },
        unitId: { label: "Unit" },
        unitName: { label: "Unit name" },
        unitSymbol: { label: "Symbol" },
        unitKind: { label: "Kind" },
        unitFactor: { label: "Factor" },
        statement: { label: "Statement" },
        several: { label: "Several entries a day" },
        dailyAgg: { label: "How a day adds up" },
      },
      validate: (v) => ({
        name: v.name.trim()
          ? v.name.trim().length > 100
            ? "At most 100 characters"
            : undefined
          : "Give the metric a name",
        unitId: v.unitId ? undefined : "Choose a unit",
        unitName: v.unitId === NEW_UNIT && !v.unitName.trim() ? "Give the unit a name" : undefined,
        unitSymbol:
          v.unitId === NEW_UNIT && !v.unitSymbol.trim() ? "Give the unit a symbol" : undefined,
        unitFactor:
          v.unitId === NEW_UNIT && baseUnitOf[v.unitKind] && !(Number(v.unitFactor) > 0)
            ? "Enter a number above 0"
            : undefined,
        statement:
          kind() === "likert" && !v.statement.trim()
            ? "Enter the statement people agree or disagree with"
            : undefined,
      }),
      aliases: {
        code: "unitName",
        name: "name",
        symbol: "unitSymbol",
        kind: "unitKind",
        factor: "unitFactor",
      },
    },
    {
      name: m?.name ?? "",
      description: m?.description ?? "",
      unitId: m?.unit.id ?? "",
      unitName: "",
      unitSymbol: "",
      unitKind: "scalar",
      unitFactor: "1",
      statement: m?.statement ?? "",
      several: m?.allowMultiplePerDay ?? false,
      dailyAgg: m?.dailyAgg ?? "last",
    },
  );
  const chosenUnit = () =>
    units()?.items.find((u) => u.id === form.values.unitId) ??
    (m && m.unit.id === form.values.unitId ? m.unit : undefined);
  const kind = (): UnitKind | undefined =>
    form.values.unitId === NEW_UNIT ? form.values.unitKind : chosenUnit()?.kind;
  // A new metric follows the unit's kind for its defaults.
  let lastKind: UnitKind | undefined = m?.unit.kind;
  createEffect(() => {
    const k = kind();
    if (!k || k === lastKind) return;
    lastKind = k;
    if (!m) form.set("several", defaultSeveralPerDay(k));
    form.set("dailyAgg", defaultDailyAgg(k));
  });
  const [confirming, setConfirming] = createSignal(false);
  const [actionError, setActionError] = createSignal<string>();

  const save = () =>
    form.submit(async (v) => {
      let unitId = v.unitId;
      if (unitId === NEW_UNIT) {
        const k = v.unitKind;
        const factor = baseUnitOf[k] ? Number(v.unitFactor) : k === "percent" ? 0.01 : 1;
        const unit = await createUnit({
          code: unitCode(v.unitName, v.unitSymbol),
          name: v.unitName.trim(),
          symbol: v.unitSymbol.trim(),
          kind: k,
          factor,
        });
        form.set("unitId", unit.id);
        unitId = unit.id;
      }
      const k = kind() ?? "scalar";
      const body = {
        name: v.name.trim(),
        description: v.description,
        unitId,
        allowMultiplePerDay: v.several,
        ...(v.several && dailyAggsFor(k).includes(v.dailyAgg) ? { dailyAgg: v.dailyAgg } : {}),
        ...(k === "likert" ? { statement: v.statement.trim() } : m ? { statement: null } : {}),
      };
      const saved = m ? await updateMetric(m.id, body) : await createMetric(body);
      navigate(`/metrics/${saved.id}`);
    });

  const archive = async () => {
    setActionError(undefined);
    try {
      await updateMetric(m!.id, { archived: !m!.archivedAt });
      navigate(`/metrics/${m!.id}`);
    } catch (e) {
      setActionError(
        `Could not ${m!.archivedAt ? "restore" : "archive"} metric: ${displayMessage(e)}`,
      );
    }
  };
  const remove = async () => {
    setActionError(undefined);
    try {
      await deleteMetric(m!.id);
      navigate("/metrics");
    } catch (e) {
      setActionError(`Could not delete metric: ${displayMessage(e)}`);
    }
  };

  return (
    <div class="page">
      <A class="back-link" href={m ? `/metrics/${m.id}` : "/metrics"}>
        {m ? m.name : "Metrics"}
      </A>
      <h1>{m ? `Edit ${m.name}` : "New metric"}</h1>
      <Show when={!m}>
        <p class="lead">
          Something you want to record over time: a weight, a mood, minutes of focus.
        </p>
      </Show>
      <form
        class="metric-form"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <form.ErrorSummary />
        <fieldset>
          <legend>Details</legend>
          <Field id={form.fieldId("name")} label="Name" error={form.errors.name}>
            {(a) => (
              <input
                {...a}
                value={form.values.name}
                onInput={(e) => form.set("name", e.currentTarget.value)}
              />
            )}
          </Field>
          <Field
            id={form.fieldId("description")}
            label="Description"
            error={form.errors.description}
          >
            {(a) => (
              <textarea
                {...a}
                rows={3}
                value={form.values.description}
                onInput={(e) => form.set("description", e.currentTarget.value)}
              />
            )}
          </Field>
        </fieldset>
        <fieldset>
          <legend>Unit</legend>
          <p class="field-description">What each entry is measured in.</p>
          <div class="field">
            <label for="metric-unit-search">Search units</label>
            <input
              id="metric-unit-search"
              type="search"
              value={unitQuery()}
              onInput={(e) => setUnitQuery(e.currentTarget.value)}
            />
          </div>
          <Field id={form.fieldId("unitId")} label="Unit" error={form.errors.unitId}>
            {(a) => (
              <select
                {...a}
                value={form.values.unitId}
                onChange={(e) => form.set("unitId", e.currentTarget.value)}
              >
                <option value="">Choose a unit</option>
                <Show when={m && !units()?.items.some((u) => u.id === m.unit.id)}>
                  <option value={m!.unit.id}>{unitLabel(m!.unit)}</option>
                </Show>
                <For each={units()?.items ?? []}>
                  {(u) => (
                    <option value={u.id} selected={u.id === form.values.unitId}>
                      {unitLabel(u)}
                    </option>
                  )}
                </For>
                <option value={NEW_UNIT}>New custom unit…</option>
              </select>
            )}
          </Field>
          <Show when={form.values.unitId === NEW_UNIT}>
            <Field id={form.fieldId("unitName")} label="Unit name" error={form.errors.unitName}>
              {(a) => (
                <input
                  {...a}
                  value={form.values.unitName}
                  onInput={(e) => form.set("unitName", e.currentTarget.value)}
                />
              )}
            </Field>
            <Field
              id={form.fieldId("unitSymbol")}
              label="Symbol"
              description="Shown next to values, e.g. bpm"
              error={form.errors.unitSymbol}
            >
              {(a) => (
                <input
                  {...a}
                  value={form.values.unitSymbol}
                  onInput={(e) => form.set("unitSymbol", e.currentTarget.value)}
                />
              )}
            </Field>
            <Field id={form.fieldId("unitKind")} label="Kind" error={form.errors.unitKind}>
              {(a) => (
                <select
                  {...a}
                  value={form.values.unitKind}
                  onChange={(e) => form.set("unitKind", e.currentTarget.value as UnitKind)}
                >
                  <For each={customKinds}>
                    {(k) => <option value={k}>{unitKindLabels[k]}</option>}
                  </For>
                </select>
              )}
            </Field>
            <Show when={baseUnitOf[form.values.unitKind]}>
              <Field
                id={form.fieldId("unitFactor")}
                label={`How many ${baseUnitOf[form.values.unitKind]} in one ${form.values.unitSymbol.trim() || "unit"}?`}
                error={form.errors.unitFactor}
              >
                {(a) => (
                  <input
                    {...a}
                    inputMode="decimal"
                    value={form.values.unitFactor}
                    onInput={(e) => form.set("unitFactor", e.currentTarget.value)}
                  />
                )}
              </Field>
            </Show>
          </Show>
          <Show when={kind() === "likert"}>
            <Field
              id={form.fieldId("statement")}
              label="Statement"
              description="Enter the statement people agree or disagree with"
              error={form.errors.statement}
            >
              {(a) => (
                <input
                  {...a}
                  value={form.values.statement}
                  onInput={(e) => form.set("statement", e.currentTarget.value)}
                />
              )}
            </Field>
          </Show>
        </fieldset>
        <fieldset>
          <legend>Entries</legend>
          <ToggleSwitch
            id={form.fieldId("several")}
            label="Several entries a day"
            description="Off: one entry per day. On: log as often as you like and choose how a day adds up."
            checked={form.values.several}
            onChange={(on) => form.set("several", on)}
          />
          <Show when={form.values.several}>
            <Field
              id={form.fieldId("dailyAgg")}
              label="How a day adds up"
              description="How a day with more than one entry becomes a single value in the heat map and stats."
              error={form.errors.dailyAgg}
            >
              {(a) => (
                <select
                  {...a}
                  value={form.values.dailyAgg}
                  onChange={(e) => form.set("dailyAgg", e.currentTarget.value as DailyAgg)}
                >
                  <For each={dailyAggsFor(kind() ?? "scalar")}>
                    {(d) => (
                      <option value={d} selected={d === form.values.dailyAgg}>
                        {dailyAggLabels[d]}
                      </option>
                    )}
                  </For>
                </select>
              )}
            </Field>
          </Show>
        </fieldset>
        <div class="row">
          <button type="submit" class="button primary" disabled={form.submitting()}>
            {m ? "Save" : "Create metric"}
          </button>
        </div>
      </form>
      <Show when={m}>
        <section class="metric-section">
          <h2>Linked project</h2>
          <p class="muted">
            Time tracked on the project is added to this metric. Archiving the metric unlinks it.
          </p>
          <p>Not linked</p>
        </section>
        <section class="metric-section">
          <h2>Archive and delete</h2>
          <p class="muted">Archiving hides the metric but keeps its entries.</p>
          <div class="row">
            <button type="button" class="button" onClick={() => void archive()}>
              {m!.archivedAt ? "Restore from archive" : "Archive"}
            </button>
            <Show
              when={confirming()}
              fallback={
                <button type="button" class="button danger" onClick={() => setConfirming(true)}>
                  Delete…
                </button>
              }
            >
              <button type="button" class="button danger" onClick={() => void remove()}>
                Yes, delete forever
              </button>
              <button type="button" class="button" onClick={() => setConfirming(false)}>
                Keep
              </button>
            </Show>
          </div>
          <Show when={actionError()}>
            <p class="form-error" role="alert">
              {actionError()}
            </p>
          </Show>
        </section>
      </Show>
    </div>
  );
}
