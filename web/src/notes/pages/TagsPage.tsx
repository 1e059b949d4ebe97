import { A } from "@solidjs/router";
import { For, Show, createSignal } from "solid-js";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { useInfiniteList } from "../../lib/core/cache";
import { confirmAction } from "../../lib/core/shell/confirm";
import { createTag, deleteTag, noteTags, updateTag } from "../data";
import { normaliseTag, tagProblem } from "../rules";
import type { NoteTag } from "../types";

/** The note tags: add, recolour, rename and delete. */
export function TagsPage() {
  const [generation, setGeneration] = createSignal(0);
  const tags = useInfiniteList<number, NoteTag>(
    (_g, cursor) => noteTags(undefined, cursor, 20),
    generation,
  );
  const [name, setName] = createSignal("");
  const [color, setColor] = createSignal("#4f7cff");
  const [error, setError] = createSignal<string | undefined>();
  const [editing, setEditing] = createSignal<string | undefined>();
  const normalised = () => normaliseTag(name());
  const reload = () => setGeneration((g) => g + 1);

  const run = async (prefix: string, action: () => Promise<unknown>) => {
    setError(undefined);
    try {
      await action();
      reload();
      return true;
    } catch (e) {
      if (!isQuiet(e)) setError(`${prefix}${displayMessage(e)}`);
      return false;
    }
  };

  const add = async (e: Event) => {
    e.preventDefault();
    const problem = tagProblem(normalised());
    if (problem) return setError(problem);
    if (await run("Could not add tag: ", () => createTag(normalised(), color()))) setName("");
  };

  const remove = async (t: NoteTag) => {
    const extra =
      t.noteCount > 0
        ? ` It will be removed from ${t.noteCount} ${t.noteCount === 1 ? "note" : "notes"}.`
        : "";
    const ok = await confirmAction({
      title: `Delete the tag "${t.name}"?`,
      body: `This can't be undone.${extra}`,
      confirm: "Delete tag",
      cancel: "Keep tag",
    });
    if (ok) await run("Could not delete tag: ", () => deleteTag(t.id));
  };

  return (
    <div class="notes-page tags-page">
      <A href="/notes">Notes</A>
      <h1>Tags</h1>
      <p>A note is drawn in the colour of its first tag in the graph view.</p>
      <form class="tag-form" onSubmit={(e) => void add(e)}>
        <input
          type="color"
          aria-label="New tag color"
          value={color()}
          onInput={(e) => setColor(e.currentTarget.value)}
        />
        <input
          aria-label="New tag"
          placeholder="New tag"
          value={name()}
          onInput={(e) => {
            setName(e.currentTarget.value);
            setError(undefined);
          }}
        />
        <button type="submit" disabled={normalised() === ""}>
          Add tag
        </button>
      </form>
      <Show when={error()}>
        <p class="field-error" role="alert">
          {error()}
        </p>
      </Show>
      <h2>All tags</h2>
      <Show
        when={tags.items().length > 0 || tags.pending()}
        fallback={<p>No tags yet. Add one with the form above.</p>}
      >
        <ul class="tag-list">
          <For each={tags.items()}>
            {(t) => {
              let renamed = t.name;
              return (
                <li>
                  <input
                    type="color"
                    aria-label={`Color for ${t.name}`}
                    value={t.color ?? "#888888"}
                    onChange={(e) =>
                      void run("Could not change the colour: ", () =>
                        updateTag(t.id, { color: e.currentTarget.value }),
                      )
                    }
                  />
                  <Show when={t.color !== null}>
                    <button
                      type="button"
                      onClick={() =>
                        void run("Could not change the colour: ", () =>
                          updateTag(t.id, { color: null }),
                        )
                      }
                    >
                      Clear color
                    </button>
                  </Show>
                  <Show
                    when={editing() === t.id}
                    fallback={
                      <>
                        <span class="tag-name">#{t.name}</span>{" "}
                        <span class="tag-count">
                          {t.noteCount} {t.noteCount === 1 ? "note" : "notes"}
                        </span>
                        <button type="button" onClick={() => setEditing(t.id)}>
                          Rename
                        </button>
                      </>
                    }
                  >
                    <input
                      aria-label={`New name for ${t.name}`}
                      value={t.name}
                      onInput={(e) => (renamed = e.currentTarget.value)}
                      onKeyDown={(e) => {
                        if (e.key === "Enter") {
                          e.preventDefault();
                          const n = normaliseTag(renamed);
                          void run("Could not rename: ", () => updateTag(t.id, { name: n })).then(
                            (ok) => ok && setEditing(undefined),
                          );
                        } else if (e.key === "Escape") setEditing(undefined);
                      }}
                    />
                    <button
                      type="button"
                      onClick={() =>
                        void run("Could not rename: ", () =>
                          updateTag(t.id, { name: normaliseTag(renamed) }),
                        ).then((ok) => ok && setEditing(undefined))
                      }
                    >
                      Save name
                    </button>
                    <button type="button" onClick={() => setEditing(undefined)}>
                      Cancel rename
                    </button>
                  </Show>
                  <button type="button" class="danger" onClick={() => void remove(t)}>
                    Delete
                  </button>
                </li>
              );
            }}
          </For>
        </ul>
        <Show when={tags.hasMore()}>
          <button type="button" onClick={() => void tags.loadMore()}>
            More tags
          </button>
        </Show>
      </Show>
    </div>
  );
}
