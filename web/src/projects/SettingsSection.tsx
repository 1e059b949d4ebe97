import { createSignal, Index, Show } from "solid-js";
import { setSettingAt, useSettings, useUpdateSettings } from "../lib/core/prefs/preferences";
import { defaultColumnsProblem } from "./board";
import { defaultColumns } from "./pages/ProjectCreatePage";

/** Settings, Projects: "Default columns", saved as `projects.defaultStatuses`. */
export function ProjectsSettings() {
  const settings = useSettings();
  const update = useUpdateSettings();
  const [names, setNames] = createSignal<string[]>([...defaultColumns(settings())]);
  const [problem, setProblem] = createSignal<string>();
  const save = (next: string[]) => {
    setNames(next);
    const p = defaultColumnsProblem(next);
    setProblem(p);
    if (p) return;
    void update((s) =>
      setSettingAt(
        s,
        "projects.defaultStatuses",
        next.map((n) => n.trim()),
      ),
    ).catch(() => {});
  };
  return (
    <fieldset class="stack">
      <legend>Default columns</legend>
      <p class="field-description" id="default-columns-desc">
        The columns a new project starts with, one per box, in board order. Existing projects keep
        theirs; change those in the project's settings.
      </p>
      <Index each={names()}>
        {(name, i) => (
          <div class="row">
            <input
              aria-label={`Default column ${i + 1}`}
              aria-describedby="default-columns-desc"
              value={name()}
              onChange={(e) => save(names().map((n, j) => (j === i ? e.currentTarget.value : n)))}
            />
            <button
              type="button"
              class="button small"
              aria-label={`Remove default column ${i + 1}`}
              onClick={() => save(names().filter((_, j) => j !== i))}
            >
              Remove
            </button>
          </div>
        )}
      </Index>
      <Show when={problem()}>
        <p class="field-error" role="alert">
          {problem()}
        </p>
      </Show>
      <div>
        <button
          type="button"
          class="button"
          onClick={() => {
            setNames([...names(), ""]);
            setProblem(undefined);
          }}
        >
          Add column
        </button>
      </div>
    </fieldset>
  );
}
