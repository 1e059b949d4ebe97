import { A, createAsync, useNavigate, useParams } from "@solidjs/router";
import { createSignal, Show } from "solid-js";
import { displayMessage, orUndefinedIfNotFound } from "../../lib/core/api/errors";
import { confirmAction } from "../../lib/core/shell/confirm";
import { usePreferences } from "../../lib/core/prefs/preferences";
import { MarkdownPreview } from "../../markdown";
import { shownTime } from "../dates";
import { archiveCard, boardById, cardById, deleteCard } from "../data";
import "../projects.css";

/** /projects/:projectId/items/:itemId: a card with its details rendered. */
export default function CardPage() {
  const params = useParams();
  const navigate = useNavigate();
  const prefs = usePreferences();
  const loaded = createAsync(async () => {
    const [card, board] = await Promise.all([
      orUndefinedIfNotFound(cardById(params.itemId!)),
      boardById(params.projectId!).catch(() => undefined),
    ]);
    return { card, board };
  });
  const card = () => loaded()?.card;
  const board = () => loaded()?.board;
  const missing = () => loaded() !== undefined && !loaded()!.card;
  const [error, setError] = createSignal<string>();
  const time = (t: string) => shownTime(t, prefs().timeZone);
  const back = () => navigate(`/projects/${params.projectId}`);
  return (
    <div class="page card-page">
      <Show when={missing() && !card()}>
        <h1>Card not found</h1>
        <p>This card no longer exists.</p>
        <A href={`/projects/${params.projectId}`}>Back to the board</A>
      </Show>
      <Show when={card()}>
        {(c) => (
          <>
            <p>
              <A href={`/projects/${c().projectId}`}>{board()?.name ?? "Board"}</A>
            </p>
            <h1>{c().title}</h1>
            <p class="muted">
              {c().archivedAt ? `Archived from ${c().status}` : `In ${c().status}`}
            </p>
            <Show when={error()}>
              <p class="field-error" role="alert">
                {error()}
              </p>
            </Show>
            <div class="row wrap">
              <A class="button" href={`/projects/${c().projectId}/items/${c().id}/edit`}>
                Edit
              </A>
              <button
                type="button"
                class="button"
                onClick={async () => {
                  try {
                    await archiveCard(c().id, !c().archivedAt);
                    back();
                  } catch (e) {
                    setError(displayMessage(e));
                  }
                }}
              >
                {c().archivedAt ? "Restore" : "Archive"}
              </button>
              <button
                type="button"
                class="button danger"
                onClick={async () => {
                  const ok = await confirmAction({
                    title: `Delete “${c().title}”?`,
                    body: "This can't be undone.",
                    confirm: "Delete",
                    cancel: "Cancel",
                  });
                  if (!ok) return;
                  try {
                    await deleteCard(c().id);
                    back();
                  } catch (e) {
                    setError(displayMessage(e));
                  }
                }}
              >
                Delete
              </button>
            </div>
            <dl class="card-times">
              <Show when={c().startAt}>
                <dt>Start</dt>
                <dd>{time(c().startAt!)}</dd>
              </Show>
              <Show when={c().dueAt}>
                <dt>Due</dt>
                <dd>{time(c().dueAt!)}</dd>
              </Show>
              <dt>Created</dt>
              <dd>{time(c().createdAt)}</dd>
              <dt>Updated</dt>
              <dd>{time(c().updatedAt)}</dd>
              <Show when={c().archivedAt}>
                <dt>Archived</dt>
                <dd>{time(c().archivedAt!)}</dd>
              </Show>
            </dl>
            <section class="card-details" aria-label="Details">
              <Show when={c().details.trim()} fallback={<p class="muted">No description.</p>}>
                <MarkdownPreview source={c().details} compact />
              </Show>
            </section>
          </>
        )}
      </Show>
    </div>
  );
}
