import { For, Show, createSignal, type JSX } from "solid-js";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { useInfiniteList } from "../../lib/core/cache";
import type { Page } from "../../lib/core/records/pages";
import { confirmAction } from "../../lib/core/shell/confirm";

/** What the tag manager needs of one tag. */
export interface ManagedTag {
  id: string;
  name: string;
  color: string | null;
}

export interface TagChange {
  name?: string;
  color?: string | null;
}

/** One area's tags as the manager reads and changes them. */
export interface TagSource<T extends ManagedTag> {
  page(cursor: string | undefined, limit: number): Promise<Page<T>>;
  create(name: string, color: string): Promise<unknown>;
  update(tagId: string, change: TagChange): Promise<unknown>;
  remove(tagId: string): Promise<unknown>;
  /** The name as it will be stored (trimmed, and the area's own rules). */
  normalise(name: string): string;
  /** The message for a name that cannot be stored, else undefined. */
  problem(name: string): string | undefined;
  /** How many records carry the tag. */
  count(tag: T): number;
  /** The records' noun: singular and plural ("card", "cards"). */
  noun: readonly [string, string];
  /** The tag's name as rows show it. */
  label(tag: T): JSX.Element;
  /** The label and placeholder of the new tag's name field. */
  newName: string;
  /** A heading above the rows, when the page has one. */
  listHeading?: string;
  /** Offers "Clear color" on tags that have one. */
  clearable?: boolean;
}

const PAGE = 20;

/**
 * The tags of an area: the add form, then a row per tag with its colour, rename and delete.
 * Renames and recolourings show at once and go back when the service refuses them; every
 * failure is shown under the form with the action's name.
 */
export function TagManager<T extends ManagedTag>(props: { source: TagSource<T> }) {
  const src = props.source;
  const [generation, setGeneration] = createSignal(0);
  const tags = useInfiniteList<number, T>((_g, cursor) => src.page(cursor, PAGE), generation);
  const [name, setName] = createSignal("");
  const [color, setColor] = createSignal("#4f7cff");
  const [error, setError] = createSignal<string>();
  const [editing, setEditing] = createSignal<string>();
  const [changed, setChanged] = createSignal<Record<string, TagChange>>({});
  const shown = (t: T): T => ({ ...t, ...changed()[t.id] });
  const normalised = () => src.normalise(name());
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

  const edit = (prefix: string, t: T, change: TagChange) => {
    const before = changed()[t.id];
    setChanged((c) => ({ ...c, [t.id]: { ...c[t.id], ...change } }));
    return run(prefix, () => src.update(t.id, change)).then((ok) => {
      if (!ok) setChanged((c) => ({ ...c, [t.id]: before ?? {} }));
      return ok;
    });
  };

  const add = async (e: Event) => {
    e.preventDefault();
    const n = normalised();
    const problem = src.problem(n);
    if (problem) return setError(problem);
    if (await run("Could not add tag: ", () => src.create(n, color()))) setName("");
  };

  const rename = (t: T, to: string) => {
    const n = src.normalise(to);
    const problem = src.problem(n);
    if (problem) return setError(problem);
    setEditing(undefined);
    void edit("Could not rename: ", t, { name: n });
  };

  const counted = (t: T) => {
    const n = src.count(t);
    return `${n} ${n === 1 ? src.noun[0] : src.noun[1]}`;
  };

  const remove = async (t: T) => {
    const extra = src.count(t) > 0 ? ` It will be removed from ${counted(t)}.` : "";
    const ok = await confirmAction({
      title: `Delete the tag "${t.name}"?`,
      body: `This can't be undone.${extra}`,
      confirm: "Delete tag",
      cancel: "Keep tag",
    });
    if (ok) await run("Could not delete tag: ", () => src.remove(t.id));
  };

  return (
    <>
      <form class="row tag-form" onSubmit={(e) => void add(e)}>
        <input
          type="color"
          aria-label="New tag color"
          value={color()}
          onInput={(e) => setColor(e.currentTarget.value)}
        />
        <input
          aria-label={src.newName}
          placeholder={src.newName}
          value={name()}
          onInput={(e) => {
            setName(e.currentTarget.value);
            setError(undefined);
          }}
        />
        <button type="submit" class="button primary" disabled={normalised() === ""}>
          Add tag
        </button>
      </form>
      <Show when={error()}>
        <p class="field-error" role="alert">
          {error()}
        </p>
      </Show>
      <Show when={src.listHeading}>
        <h2>{src.listHeading}</h2>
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
                    <Show when={src.clearable && t().color !== null}>
                      <button
                        type="button"
                        class="button"
                        onClick={() =>
                          void edit("Could not change the colour: ", raw, { color: null })
                        }
                      >
                        Clear color
                      </button>
                    </Show>
                    <Show
                      when={editing() === raw.id}
                      fallback={
                        <>
                          {src.label(t())}
                          <span class="muted">{counted(t())}</span>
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
                    <Show when={editing() !== raw.id}>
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
    </>
  );
}
