import { A, useNavigate } from "@solidjs/router";
import { Show, createResource, createSignal } from "solid-js";
import {
  ApiRequestError,
  displayMessage,
  isQuiet,
  orUndefinedIfNotFound,
} from "../../lib/core/api/errors";
import { showUndo } from "../../lib/core/shell/toasts";
import { Field } from "../../ui/form";
import { loadDiagram, renameDiagram, restoreDiagram, trashDiagram } from "../data";
import { checkDiagramName } from "../names";
import { DiagramNotFound } from "./DiagramNotFound";
import "../diagrams.css";

/** "Edit diagram": rename it or move it to the trash. */
export function DiagramRenamePage(props: { id: string }) {
  const navigate = useNavigate();
  const [diagram] = createResource(
    () => props.id,
    (id) => orUndefinedIfNotFound(loadDiagram(id)),
  );
  const [name, setName] = createSignal<string>();
  const [error, setError] = createSignal<string>();
  const [failure, setFailure] = createSignal<string>();
  const [busy, setBusy] = createSignal(false);

  const save = async (e: Event) => {
    e.preventDefault();
    const value = (name() ?? diagram()?.name ?? "").trim();
    const problem = checkDiagramName(value);
    setError(problem);
    if (problem) return;
    setBusy(true);
    setFailure(undefined);
    try {
      await renameDiagram(props.id, value);
      navigate("/diagrams");
    } catch (err) {
      if (err instanceof ApiRequestError && err.errorOn("name"))
        setError(err.errorOn("name")!.message);
      else if (!isQuiet(err)) setFailure(`Could not save the diagram: ${displayMessage(err)}`);
    } finally {
      setBusy(false);
    }
  };

  const trash = async () => {
    const d = diagram();
    if (!d) return;
    setBusy(true);
    try {
      await trashDiagram(d.id);
      showUndo(`Moved "${d.name}" to the trash.`, () => void restoreDiagram(d.id), {
        label: "Open the trash",
        href: "/diagrams/trash",
      });
      navigate("/diagrams");
    } catch (err) {
      if (!isQuiet(err))
        setFailure(`Could not move the diagram to the trash: ${displayMessage(err)}`);
    } finally {
      setBusy(false);
    }
  };

  return (
    <Show when={!diagram.loading} fallback={<div class="page" aria-busy="true" />}>
      <Show when={diagram()} fallback={<DiagramNotFound />}>
        {(d) => (
          <div class="page narrow diagram-rename">
            <A class="back-link" href="/diagrams">
              Diagrams
            </A>
            <h1>Edit diagram</h1>
            <p class="muted">
              Rename the diagram or move it to the trash. Open it from the list to change what is on
              it.
            </p>
            <form onSubmit={(e) => void save(e)} novalidate>
              <Field
                id="diagram-name"
                label="Name"
                description="What it is called on the Diagrams page."
                error={error()}
              >
                {(attrs) => (
                  <input
                    {...attrs}
                    type="text"
                    value={name() ?? d().name}
                    onInput={(e) => setName(e.currentTarget.value)}
                  />
                )}
              </Field>
              <Show when={failure()}>
                <p class="diagrams-alert" role="alert">
                  {failure()}
                </p>
              </Show>
              <div class="row">
                <button type="submit" class="button primary" disabled={busy()}>
                  Save diagram
                </button>
                <button
                  type="button"
                  class="button diagrams-danger"
                  disabled={busy()}
                  onClick={() => void trash()}
                >
                  Move to trash
                </button>
              </div>
            </form>
          </div>
        )}
      </Show>
    </Show>
  );
}
