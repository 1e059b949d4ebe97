import { A, createAsync } from "@solidjs/router";
import { For, Show, createSignal } from "solid-js";
import { displayMessage } from "../../lib/core/api/errors";
import { useInfiniteList } from "../../lib/core/cache";
import { ToggleSwitch } from "../../ui/Switch";
import { cardPage, tagPage, withPendingArchive, type CardFilter } from "../data";
import { typeLabels, type Card, type CardTag } from "../types";
import { TagChips } from "./TagChips";

/** "Database": every card, filtered by tag, search and archived, 50 at a time. */
export function DatabasePage() {
  const [tagId, setTagId] = createSignal("");
  const [typed, setTyped] = createSignal("");
  const [q, setQ] = createSignal("");
  const [archived, setArchived] = createSignal(false);
  const filter = (): CardFilter => ({
    tagId: tagId() || undefined,
    q: q(),
    includeArchived: archived(),
  });
  const loaded = useInfiniteList<CardFilter, Card>((f, cursor) => cardPage(f, cursor), filter);
  /** The loaded cards with archive changes still on their way; archived ones leave the default list. */
  const shown = () =>
    loaded
      .items()
      .map(withPendingArchive)
      .filter((c) => archived() || !c.archivedAt);
  const cards = { ...loaded, items: shown };
  const tagList = useInfiniteList<number, CardTag>(
    (_, cursor) => tagPage(undefined, cursor, 20),
    () => 0,
  );
  const pickerTags = createAsync(() => tagPage(undefined, undefined, 100));

  const filtered = () => q() !== "" || tagId() !== "";
  const clear = () => {
    setQ("");
    setTyped("");
    setTagId("");
  };
  const emptyText = () =>
    q() !== ""
      ? `No cards match “${q()}”.`
      : tagId() !== ""
        ? "No cards with this tag."
        : archived()
          ? "No cards yet."
          : "No active cards.";

  return (
    <div class="page fc-page fc-database">
      <A class="back-link" href="/flashcards">
        Flashcards
      </A>
      <div class="row fc-heading">
        <h1>Cards</h1>
        <A class="button primary" href="/flashcards/create">
          New card
        </A>
      </div>
      <div class="fc-columns">
        <div class="stack">
          <form
            class="row fc-filters"
            role="search"
            onSubmit={(e) => {
              e.preventDefault();
              setQ(typed().trim());
            }}
          >
            <label class="sr-only" for="fc-tag-filter">
              Filter cards by tag
            </label>
            <select
              id="fc-tag-filter"
              value={tagId()}
              onChange={(e) => setTagId(e.currentTarget.value)}
            >
              <option value="">All tags</option>
              <For each={pickerTags()?.items ?? []}>
                {(t) => <option value={t.id}>{t.name}</option>}
              </For>
            </select>
            <label class="sr-only" for="fc-search">
              Search cards
            </label>
            <input
              id="fc-search"
              type="search"
              placeholder="Search…"
              value={typed()}
              onInput={(e) => setTyped(e.currentTarget.value)}
            />
            <button type="submit" class="button">
              Search
            </button>
            <ToggleSwitch
              id="fc-archived"
              label="Archived"
              checked={archived()}
              onChange={setArchived}
            />
          </form>
          <Show when={cards.error()}>
            <p class="form-error" role="alert">
              Could not load the cards: {displayMessage(cards.error())}
            </p>
          </Show>
          <Show
            when={cards.items().length > 0 || cards.pending()}
            fallback={
              <Show when={!cards.error()}>
                <div class="fc-empty">
                  <p>{emptyText()}</p>
                  <Show
                    when={filtered()}
                    fallback={
                      <A class="button" href="/flashcards/create">
                        New card
                      </A>
                    }
                  >
                    <button type="button" class="button" onClick={clear}>
                      Clear filters
                    </button>
                  </Show>
                </div>
              </Show>
            }
          >
            <ul class="fc-card-list">
              <For each={cards.items()}>
                {(c) => (
                  <li>
                    <A href={`/flashcards/${c.id}/edit`} class="fc-card-row">
                      <span class="badge fc-type">{typeLabels[c.type]}</span>
                      <span class="fc-front-line">{c.front}</span>
                      <TagChips tags={c.tags} />
                      <Show when={c.archivedAt}>
                        <span class="badge">archived</span>
                      </Show>
                    </A>
                  </li>
                )}
              </For>
            </ul>
            <Show when={cards.hasMore()}>
              <button
                type="button"
                class="button more-button"
                onClick={() => void cards.loadMore()}
              >
                More cards
              </button>
            </Show>
          </Show>
        </div>
        <aside class="card fc-side" aria-labelledby="fc-side-h">
          <h2 id="fc-side-h">Tags</h2>
          <ul class="fc-side-tags">
            <For each={tagList.items()}>
              {(t) => (
                <li>
                  <button type="button" class="link-button" onClick={() => setTagId(t.id)}>
                    {t.name}
                  </button>{" "}
                  <span class="muted">{t.cardCount ?? 0}</span>
                </li>
              )}
            </For>
          </ul>
          <Show when={tagList.hasMore()}>
            <button type="button" class="button" onClick={() => void tagList.loadMore()}>
              More tags
            </button>
          </Show>
          <A href="/flashcards/tags">Manage tags</A>
        </aside>
      </div>
    </div>
  );
}
