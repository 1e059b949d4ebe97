import { A, useNavigate, useSearchParams } from "@solidjs/router";
import { For, Show, createSignal, onCleanup } from "solid-js";
import PencilIcon from "lucide-solid/icons/pencil";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { useInfiniteList } from "../../lib/core/cache";
import { ShowMoreButton } from "../../ui/ShowMore";
import { createDiagram, diagramsPage } from "../data";
import { NEW_DIAGRAM_NAME } from "../names";
import type { Diagram } from "../types";
import { DiagramPreview } from "./DiagramPreview";
import "../diagrams.css";

const SEARCH_DELAY_MS = 250;

export function editedText(iso: string): string {
  return `Edited ${new Date(iso).toLocaleDateString(undefined, { year: "numeric", month: "short", day: "numeric" })}`;
}

/** "Diagrams": the search, "New diagram", the trash link and the cards, 12 a page. */
export function DiagramsListPage() {
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams<{ q?: string }>();
  const [text, setText] = createSignal(params.q ?? "");
  const [q, setQ] = createSignal(params.q ?? "");
  const [error, setError] = createSignal<string>();
  const [creating, setCreating] = createSignal(false);
  let timer: ReturnType<typeof setTimeout> | undefined;
  onCleanup(() => clearTimeout(timer));

  const list = useInfiniteList<string, Diagram>((query, cursor) => diagramsPage(query, cursor), q);

  const search = (value: string) => {
    setText(value);
    clearTimeout(timer);
    timer = setTimeout(() => {
      setQ(value.trim());
      setParams({ q: value.trim() || undefined }, { replace: true });
    }, SEARCH_DELAY_MS);
  };

  const create = async () => {
    setCreating(true);
    setError(undefined);
    try {
      const d = await createDiagram(NEW_DIAGRAM_NAME);
      navigate(`/diagrams/${d.id}`);
    } catch (e) {
      if (!isQuiet(e)) setError(`Could not create the diagram: ${displayMessage(e)}`);
    } finally {
      setCreating(false);
    }
  };

  return (
    <div class="page diagrams-page">
      <div class="diagrams-header">
        <div>
          <h1>Diagrams</h1>
          <p class="muted">Sketches and diagrams on an infinite canvas.</p>
        </div>
        <div class="row">
          <A class="button" href="/diagrams/trash">
            Trash
          </A>
          <button
            type="button"
            class="button primary"
            disabled={creating()}
            onClick={() => void create()}
          >
            New diagram
          </button>
        </div>
      </div>
      <input
        type="search"
        class="diagrams-search"
        placeholder="Search diagrams"
        aria-label="Search diagrams"
        value={text()}
        onInput={(e) => search(e.currentTarget.value)}
      />
      <Show when={error()}>
        <p class="diagrams-alert" role="alert">
          {error()}
        </p>
      </Show>
      <Show when={list.error()}>
        {(e) => (
          <p class="diagrams-alert" role="alert">
            Could not load the diagrams: {displayMessage(e())}
          </p>
        )}
      </Show>
      <Show when={!list.pending() && !list.error() && list.items().length === 0}>
        <Show
          when={q()}
          fallback={
            <p class="muted diagrams-empty">No diagrams yet. Make one with "New diagram".</p>
          }
        >
          <div class="diagrams-empty">
            <p class="muted">No diagram is called anything like "{q()}".</p>
            <button
              type="button"
              class="button"
              onClick={() => {
                setText("");
                search("");
                setQ("");
              }}
            >
              Clear search
            </button>
          </div>
        </Show>
      </Show>
      <ul class="diagram-cards">
        <For each={list.items()}>
          {(d) => (
            <li class="diagram-card">
              <A
                href={`/diagrams/${d.id}`}
                class="diagram-card-picture"
                tabIndex={-1}
                aria-hidden="true"
              >
                <DiagramPreview scene={d.scene} label={`Preview of ${d.name}`} />
              </A>
              <div class="diagram-card-text">
                <A href={`/diagrams/${d.id}`} class="diagram-card-name">
                  {d.name}
                </A>
                <span class="muted">{editedText(d.updatedAt)}</span>
              </div>
              <A
                href={`/diagrams/${d.id}/edit`}
                class="button small diagram-card-edit"
                aria-label={`Edit ${d.name}`}
                title="Edit"
              >
                <PencilIcon size={16} aria-hidden="true" />
              </A>
            </li>
          )}
        </For>
      </ul>
      <Show when={list.hasMore()}>
        <ShowMoreButton
          label="More diagrams"
          pending={list.pending()}
          loadMore={() => void list.loadMore()}
          prefetchMore={list.prefetchMore}
        />
      </Show>
    </div>
  );
}
