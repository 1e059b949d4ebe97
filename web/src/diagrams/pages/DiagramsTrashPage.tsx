import { A } from "@solidjs/router";
import { For, Show, createSignal } from "solid-js";
import { displayMessage, isQuiet } from "../../lib/core/api/errors";
import { busyTracker, useInfiniteList } from "../../lib/core/cache";
import { confirmAction } from "../../lib/core/shell/confirm";
import { ShowMoreButton } from "../../ui/ShowMore";
import { emptyDiagramTrash, purgeDiagram, restoreDiagram, trashPage } from "../data";
import type { Diagram } from "../types";
import "../diagrams.css";

/** "Trash": trashed diagrams, newest deletion first, with restore and delete forever. */
export function DiagramsTrashPage() {
  const [generation, setGeneration] = createSignal(0);
  const list = useInfiniteList<number, Diagram>((_g, cursor) => trashPage(cursor), generation);
  const [gone, setGone] = createSignal<ReadonlySet<string>>(new Set());
  const [error, setError] = createSignal<string>();
  const [done, setDone] = createSignal<string>();
  const busy = busyTracker();
  const shown = () => list.items().filter((d) => !gone().has(d.id));
  const hide = (id: string) => setGone((s) => new Set(s).add(id));

  const run = (key: string, verb: string, action: () => Promise<void>) =>
    busy.track(key, async () => {
      setError(undefined);
      try {
        await action();
      } catch (e) {
        if (!isQuiet(e)) setError(`Could not ${verb}: ${displayMessage(e)}`);
      }
    });

  const restore = (d: Diagram) =>
    run(d.id, "restore", async () => {
      await restoreDiagram(d.id);
      hide(d.id);
      setDone(`Restored ${d.name}.`);
    });
  const purge = (d: Diagram) =>
    run(d.id, "delete", async () => {
      const ok = await confirmAction({
        title: `Delete "${d.name}" forever?`,
        body: "Everything on it is lost. This can't be undone.",
        confirm: "Delete forever",
        cancel: "Keep it",
      });
      if (!ok) return;
      await purgeDiagram(d.id);
      hide(d.id);
    });
  const empty = () =>
    run("empty", "empty the trash", async () => {
      const ok = await confirmAction({
        title: "Delete every diagram in the trash?",
        body: "Everything on them is lost. This can't be undone.",
        confirm: "Empty trash",
        cancel: "Keep them",
      });
      if (!ok) return;
      await emptyDiagramTrash();
      setDone(undefined);
      setGone(new Set<string>());
      setGeneration((g) => g + 1);
    });

  return (
    <div class="page diagrams-page diagrams-trash">
      <A class="back-link" href="/diagrams">
        Diagrams
      </A>
      <div class="diagrams-header">
        <h1>Trash</h1>
        <Show when={shown().length > 0}>
          <button
            type="button"
            class="button diagrams-danger"
            disabled={busy.isBusy()}
            onClick={() => void empty()}
          >
            Empty trash
          </button>
        </Show>
      </div>
      <p class="muted">Items in the trash still use storage until you delete them forever.</p>
      <Show when={error()}>
        <p class="diagrams-alert" role="alert">
          {error()}
        </p>
      </Show>
      <Show when={list.error()}>
        {(e) => (
          <p class="diagrams-alert" role="alert">
            Could not load the trash: {displayMessage(e())}
          </p>
        )}
      </Show>
      <p class="status-line" role="status">
        {done() ?? ""}
      </p>
      <Show when={!list.pending() && !list.error() && !list.hasMore() && shown().length === 0}>
        <div class="diagrams-empty">
          <p class="diagrams-empty-title">The trash is empty.</p>
          <p class="muted">
            Diagrams you delete stay here, still using storage, until you restore them or delete
            them forever. Nothing is removed on its own.
          </p>
        </div>
      </Show>
      <ul class="manage-list diagrams-trash-list">
        <For each={shown()}>
          {(d) => (
            <li class="manage-row diagrams-trash-row">
              <div class="diagrams-trash-info">
                <span class="diagrams-trash-name">{d.name}</span>
                <span class="muted">
                  Deleted {new Date(d.deletedAt ?? d.updatedAt).toLocaleString()}
                </span>
              </div>
              <div class="row">
                <button
                  type="button"
                  class="button small"
                  disabled={busy.isBusy(d.id)}
                  onClick={() => void restore(d)}
                >
                  Restore
                </button>
                <button
                  type="button"
                  class="button small diagrams-danger"
                  disabled={busy.isBusy(d.id)}
                  onClick={() => void purge(d)}
                >
                  Delete forever
                </button>
              </div>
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
