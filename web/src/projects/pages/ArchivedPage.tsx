import { A, createAsync, useParams } from "@solidjs/router";
import { createEffect, createSignal, For, Show } from "solid-js";
import { displayMessage } from "../../lib/core/api/errors";
import { confirmAction } from "../../lib/core/shell/confirm";
import { archiveCard, archivedCards, boardById, deleteCard } from "../data";
import type { Card } from "../types";
import "../projects.css";

/** /projects/:projectId/archived: archived cards, latest first, with Restore and Delete. */
export default function ArchivedPage() {
  const params = useParams();
  const loaded = createAsync(async () => {
    const [board, page] = await Promise.all([
      boardById(params.projectId!),
      archivedCards(params.projectId!),
    ]);
    return { board, page };
  });
  const board = () => loaded()?.board;
  const first = () => loaded()?.page;
  const [items, setItems] = createSignal<Card[]>([]);
  const [cursor, setCursor] = createSignal<string | null>(null);
  const [error, setError] = createSignal<string>();
  createEffect(() => {
    const page = first();
    if (!page) return;
    setItems(page.items);
    setCursor(page.nextCursor);
  });
  const more = async () => {
    const page = await archivedCards(params.projectId!, cursor() ?? undefined);
    setItems((l) => [...l, ...page.items]);
    setCursor(page.nextCursor);
  };
  const act = async (run: () => Promise<unknown>) => {
    setError(undefined);
    try {
      await run();
    } catch (e) {
      setError(displayMessage(e));
    }
  };
  return (
    <div class="page archived-page">
      <p>
        <A href={`/projects/${params.projectId}`}>{board()?.name ?? "Board"}</A>
      </p>
      <h1>Archived cards</h1>
      <p class="muted">Restoring a card puts it back at the end of its column.</p>
      <Show when={error()}>
        <p class="field-error" role="alert">
          {error()}
        </p>
      </Show>
      <Show when={first() && items().length === 0}>
        <p class="empty">Nothing archived.</p>
      </Show>
      <ul class="archived-list" aria-label="Archived cards">
        <For each={items()}>
          {(c) => (
            <li class="card archived-row">
              <A href={`/projects/${c.projectId}/items/${c.id}`}>{c.title}</A>
              <span class="muted">{c.status}</span>
              <div class="row">
                <button
                  type="button"
                  class="button small"
                  aria-label={`Restore ${c.title}`}
                  onClick={() => void act(() => archiveCard(c.id, false))}
                >
                  Restore
                </button>
                <button
                  type="button"
                  class="button small danger"
                  aria-label={`Delete ${c.title}`}
                  onClick={() =>
                    void act(async () => {
                      const ok = await confirmAction({
                        title: `Delete “${c.title}”?`,
                        body: "This can't be undone.",
                        confirm: "Delete",
                        cancel: "Cancel",
                      });
                      if (ok) await deleteCard(c.id);
                    })
                  }
                >
                  Delete
                </button>
              </div>
            </li>
          )}
        </For>
      </ul>
      <Show when={cursor()}>
        <button type="button" class="button" onClick={() => void more()}>
          More cards
        </button>
      </Show>
    </div>
  );
}
