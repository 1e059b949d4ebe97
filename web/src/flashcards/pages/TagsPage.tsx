import { A } from "@solidjs/router";
import { For, Show, createSignal } from "solid-js";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { useInfiniteList } from "../../lib/core/cache";
import { confirmAction } from "../../lib/core/shell/confirm";
import { createTag, deleteTag, tagPage, updateTag } from "../data";
import type { CardTag } from "../types";

const nameProblem = (name: string) =>
  name === "" ? "Required" : [...name].length > 50 ? "Must be at most 50 characters" : undefined;

/** The card tags: add, recolour, rename and delete. */
export function TagsPage() {
  const [generation, setGeneration] = createSignal(0);
  const tags = useInfiniteList<number, CardTag>(
    (_g, cursor) => tagPage(undefined, cursor, 20),
    generation,
  );
  const [name, setName] = createSignal("");
  const [color, setColor] = createSignal("#4f7cff");
  const [error, setError] = createSignal<string>();
  const [editing, setEditing] = createSignal<string>();
  const reload = () => setGeneration((g) => g + 1);
  // Renames and recolourings show at once; a refused one goes back.
  const [changed, setChanged] = createSignal<Record<string, Partial<CardTag>>>({});
  const shown = (t: CardTag): CardTag => ({ ...t, ...changed()[t.id] });
  const edit = (prefix: string, t: CardTag, change: { name?: string; color?: string | null }) => {
    const before = changed()[t.id];
    setChanged((c) => ({ ...c, [t.id]: { ...c[t.id], ...change } }));
    return run(prefix, () => updateTag(t.id, change)).then((ok) => {
      if (!ok) setChanged((c) => ({ ...c, [t.id]: before ?? {} }));
      return ok;
    });
  };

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
    const n = name().trim();
    const problem = nameProblem(n);
    if (problem) return setError(problem);
    if (await run("Could not add tag: ", () => createTag(n, color()))) setName("");
  };

  const rename = (t: CardTag, to: string) => {
    const n = to.trim();
    const problem = nameProblem(n);
    if (problem) {
      setError(problem);
      return;
    }
    setEditing(undefined);
    void edit("Could not rename: ", t, { name: n });
  };

  const remove = async (t: CardTag) => {
    const count = t.cardCount ?? 0;
    const extra =
      count > 0 ? ` It will be removed from ${count} ${count === 1 ? "card" : "cards"}.` : "";
    const ok = await confirmAction({
      title: `Delete the tag "${t.name}"?`,
      body: `This can't be undone.${extra}`,
      confirm: "Delete tag",
      cancel: "Keep tag",
    });
    if (ok) await run("Could not delete tag: ", () => deleteTag(t.id));
  };

  return (
    <div class="page fc-page tags-page">
      <A class="back-link" href="/flashcards">
        Flashcards
      </A>
      <h1>Tags</h1>
      <p class="lead">
        Tags group cards so you can filter the library and review one topic at a time. A tag's color
        shows wherever the tag does.
      </p>
      <form class="row tag-form" onSubmit={(e) => void add(e)}>
        <input
          type="color"
          aria-label="New tag color"
          value={color()}
          onInput={(e) => setColor(e.currentTarget.value)}
        />
        <input
          aria-label="New tag name"
          placeholder="New tag name"
          value={name()}
          onInput={(e) => {
            setName(e.currentTarget.value);
            setError(undefined);
          }}
        />
        <button type="submit" class="button primary" disabled={name().trim() === ""}>
          Add tag
        </button>
      </form>
      <Show when={error()}>
        <p class="field-error" role="alert">
          {error()}
        </p>
      </Show>
      <Show
        when={tags.items().length > 0 || tags.pending()}
        fallback={<p>No tags yet. Add one with the form above.</p>}
      >
        <ul class="manage-list">
          <For each={tags.items()}>
            {(raw) => {
              const t = () => shown(raw);
              let renamed = raw.name;
              return (
                <li class="manage-row">
                  <div class="row">
                    <input
                      type="color"
                      aria-label={`Color for ${t().name}`}
                      value={t().color ?? "#888888"}
                      onChange={(e) =>
                        void edit("Could not change the colour: ", raw, {
                          color: e.currentTarget.value,
                        })
                      }
                    />
                    <Show
                      when={editing() === raw.id}
                      fallback={
                        <>
                          <span
                            class="fc-chip"
                            style={t().color ? { "--chip": t().color! } : undefined}
                          >
                            {t().name}
                          </span>
                          <span class="muted">
                            {t().cardCount ?? 0} {t().cardCount === 1 ? "card" : "cards"}
                          </span>
                        </>
                      }
                    >
                      <input
                        aria-label={`New name for ${t().name}`}
                        value={t().name}
                        onInput={(e) => (renamed = e.currentTarget.value)}
                        onKeyDown={(e) => {
                          if (e.key === "Enter") {
                            e.preventDefault();
                            rename(raw, renamed);
                          } else if (e.key === "Escape") setEditing(undefined);
                        }}
                      />
                      <button type="button" class="button" onClick={() => rename(raw, renamed)}>
                        Save name
                      </button>
                      <button type="button" class="button" onClick={() => setEditing(undefined)}>
                        Cancel rename
                      </button>
                    </Show>
                  </div>
                  <div class="row">
                    <Show when={editing() !== t().id}>
                      <button type="button" class="button" onClick={() => setEditing(raw.id)}>
                        Rename
                      </button>
                    </Show>
                    <button type="button" class="button danger" onClick={() => void remove(t())}>
                      Delete
                    </button>
                  </div>
                </li>
              );
            }}
          </For>
        </ul>
        <Show when={tags.hasMore()}>
          <button type="button" class="button more-button" onClick={() => void tags.loadMore()}>
            More tags
          </button>
        </Show>
      </Show>
    </div>
  );
}
