import { createAsync, useNavigate, useParams } from "@solidjs/router";
import { createSignal, For, Index, Show } from "solid-js";
import { ApiRequestError, displayMessage } from "../../lib/core/api/errors";
import {
  COLLAPSED_KEY,
  collapsedAfter,
  columnsPayload,
  itemsText,
  readCollapsed,
  removedWithCards,
  withCollapsed,
  type ColumnRow,
} from "../board";
import { archiveProject, boardById, deleteProject, renameProject, setColumns } from "../data";
import { projectsApi } from "../api";
import type { Board } from "../types";
import "../projects.css";

/** /projects/:projectId/edit: name, columns, archive, delete. */
export default function ProjectSettingsPage() {
  const params = useParams();
  const board = createAsync(() => boardById(params.projectId!));
  return <Show when={board()}>{(b) => <Settings board={b()} />}</Show>;
}

function Settings(props: { board: Board }) {
  const navigate = useNavigate();
  const former = props.board.statuses;
  const [name, setName] = createSignal(props.board.name);
  const [rows, setRows] = createSignal<ColumnRow[]>(former.map((s) => ({ former: s, name: s })));
  const [targets, setTargets] = createSignal<Record<string, string>>({});
  const [message, setMessage] = createSignal<string>();
  const [nameError, setNameError] = createSignal<string>();
  const [saving, setSaving] = createSignal(false);
  const [asking, setAsking] = createSignal(false);
  // Every card counts (archived ones too move with their column).
  const [counts, setCounts] = createSignal<Record<string, number>>(
    Object.fromEntries(
      former.map((s) => [s, props.board.items.filter((c) => c.status === s).length]),
    ),
  );
  void (async () => {
    const page = await projectsApi
      .archivedItems({ path: { projectId: props.board.id }, query: { limit: 100 } })
      .catch(() => undefined);
    if (!page) return;
    const next = { ...counts() };
    for (const c of page.items) next[c.status] = (next[c.status] ?? 0) + 1;
    setCounts(next);
  })();
  const newNames = () =>
    rows()
      .map((r) => r.name.trim())
      .filter(Boolean);
  const update = (i: number, change: Partial<ColumnRow>) =>
    setRows(rows().map((r, j) => (j === i ? { ...r, ...change } : r)));
  const swap = (i: number, j: number) => {
    const copy = [...rows()];
    [copy[i], copy[j]] = [copy[j]!, copy[i]!];
    setRows(copy);
  };
  const save = async () => {
    setMessage(undefined);
    setNameError(undefined);
    const trimmed = name().trim();
    if (!trimmed) return setNameError("Give the project a name");
    if ([...trimmed].length > 100) return setNameError("At most 100 characters");
    const payload = columnsPayload(former, rows(), counts(), targets());
    if (!payload.ok) return setMessage(payload.message);
    setSaving(true);
    try {
      if (trimmed !== props.board.name) await renameProject(props.board.id, trimmed);
      if (payload.changed) {
        await setColumns(props.board.id, payload.statuses, payload.renames);
        const all = readCollapsed(localStorage.getItem(COLLAPSED_KEY));
        const list = collapsedAfter(all[props.board.id] ?? [], payload.statuses, payload.renames);
        localStorage.setItem(
          COLLAPSED_KEY,
          JSON.stringify(withCollapsed(all, props.board.id, list)),
        );
      }
      navigate(`/projects/${props.board.id}`);
    } catch (e) {
      if (e instanceof ApiRequestError && e.code === "conflict")
        setMessage(`${displayMessage(e)} Choose where its items should go.`);
      else setMessage(displayMessage(e));
    } finally {
      setSaving(false);
    }
  };
  return (
    <div class="page projects-form-page">
      <h1>Project settings</h1>
      <form
        class="stack"
        novalidate
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <div class="field" classList={{ invalid: !!nameError() }}>
          <label for="project-name">Name</label>
          <input
            id="project-name"
            value={name()}
            aria-invalid={!!nameError()}
            aria-describedby={nameError() ? "project-name-error" : undefined}
            onInput={(e) => setName(e.currentTarget.value)}
          />
          <Show when={nameError()}>
            <p id="project-name-error" class="field-error">
              {nameError()}
            </p>
          </Show>
        </div>
        <fieldset class="columns-editor">
          <legend>Columns</legend>
          <p class="muted">
            Cards move left to right through these. Removing a column sends its cards to another.
          </p>
          <ol class="column-rows">
            <Index each={rows()}>
              {(row, i) => (
                <li class="row">
                  <input
                    aria-label={`Column ${i + 1}`}
                    value={row().name}
                    onInput={(e) => update(i, { name: e.currentTarget.value })}
                  />
                  <button
                    type="button"
                    class="icon-button"
                    aria-label={`Move column ${i + 1} left`}
                    disabled={i === 0}
                    onClick={() => swap(i, i - 1)}
                  >
                    ←
                  </button>
                  <button
                    type="button"
                    class="icon-button"
                    aria-label={`Move column ${i + 1} right`}
                    disabled={i === rows().length - 1}
                    onClick={() => swap(i, i + 1)}
                  >
                    →
                  </button>
                  <button
                    type="button"
                    class="button small"
                    aria-label={`Remove column ${i + 1}`}
                    disabled={rows().length === 1}
                    onClick={() => setRows(rows().filter((_, j) => j !== i))}
                  >
                    Remove
                  </button>
                </li>
              )}
            </Index>
          </ol>
          <Show when={rows().length < 20}>
            <button type="button" class="button" onClick={() => setRows([...rows(), { name: "" }])}>
              Add column
            </button>
          </Show>
          <For each={removedWithCards(former, rows(), counts())}>
            {(gone) => (
              <div class="field">
                <label for={`target-${gone}`}>
                  “{gone}” has {itemsText(counts()[gone] ?? 0)}. Move them to
                </label>
                <select
                  id={`target-${gone}`}
                  value={targets()[gone] ?? newNames()[0] ?? ""}
                  onChange={(e) => setTargets({ ...targets(), [gone]: e.currentTarget.value })}
                >
                  <For each={newNames()}>{(n) => <option value={n}>{n}</option>}</For>
                </select>
              </div>
            )}
          </For>
        </fieldset>
        <Show when={message()}>
          <p class="field-error" role="alert">
            {message()}
          </p>
        </Show>
        <div class="row">
          <button type="submit" class="button primary" disabled={saving()}>
            {saving() ? "Saving…" : "Save"}
          </button>
        </div>
      </form>
      <section class="stack danger-zone">
        <h2>Archive and delete</h2>
        <div class="row">
          <button
            type="button"
            class="button"
            onClick={async () => {
              const restoring = !!props.board.archivedAt;
              await archiveProject(props.board.id, !restoring);
              navigate(restoring ? `/projects/${props.board.id}` : "/projects");
            }}
          >
            {props.board.archivedAt ? "Restore from archive" : "Archive project"}
          </button>
          <button type="button" class="button danger" onClick={() => setAsking(true)}>
            Delete project
          </button>
        </div>
        <Show when={asking()}>
          <div class="inline-confirm" role="group" aria-label="Delete project">
            <p>
              “{props.board.name}” and its{" "}
              {itemsText(Object.values(counts()).reduce((a, b) => a + b, 0))} will be permanently
              deleted.
            </p>
            <div class="row">
              <button
                type="button"
                class="button danger"
                data-track="delete_project"
                onClick={async () => {
                  try {
                    await deleteProject(props.board.id);
                    navigate("/projects");
                  } catch (e) {
                    setMessage(displayMessage(e));
                  }
                }}
              >
                Yes, delete forever
              </button>
              <button type="button" class="button" onClick={() => setAsking(false)}>
                Keep
              </button>
            </div>
          </div>
        </Show>
      </section>
    </div>
  );
}
