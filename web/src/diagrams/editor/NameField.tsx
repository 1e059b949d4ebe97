import { Show, createSignal } from "solid-js";
import { renameDiagram } from "../data";
import { checkDiagramName } from "../names";

/** The diagram's name in the canvas bar: clicking renames in place (Enter saves, Escape cancels). */
export function NameField(props: { id: string; name: string; onRenamed: (name: string) => void }) {
  const [editing, setEditing] = createSignal(false);
  const [error, setError] = createSignal<string>();
  let input: HTMLInputElement | undefined;

  const save = async () => {
    const value = input?.value.trim() ?? "";
    const problem = checkDiagramName(value);
    if (problem) return setError(problem);
    if (value === props.name) return setEditing(false);
    try {
      const d = await renameDiagram(props.id, value);
      props.onRenamed(d.name);
      setEditing(false);
      setError(undefined);
    } catch {
      setError("Could not rename; try again");
    }
  };

  return (
    <div class="diagram-name">
      <Show
        when={editing()}
        fallback={
          <button
            type="button"
            class="diagram-name-button"
            title="Rename"
            onClick={() => {
              setEditing(true);
              queueMicrotask(() => input?.select());
            }}
          >
            <h1>{props.name}</h1>
          </button>
        }
      >
        <input
          ref={input}
          class="diagram-name-input"
          aria-label="Diagram name"
          value={props.name}
          maxLength={200}
          aria-invalid={error() ? true : undefined}
          aria-describedby={error() ? "diagram-name-error" : undefined}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              void save();
            } else if (e.key === "Escape") {
              e.preventDefault();
              setEditing(false);
              setError(undefined);
            }
          }}
          onBlur={() => editing() && void save()}
        />
        <Show when={error()}>
          <span id="diagram-name-error" class="diagram-name-error" role="alert">
            {error()}
          </span>
        </Show>
      </Show>
    </div>
  );
}
