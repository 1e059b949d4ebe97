import { A } from "@solidjs/router";
import { For, Show, createSignal } from "solid-js";
import { displayMessage } from "../lib/core/api/errors";
import type { Page } from "../lib/core/records/pages";
import { confirmAction } from "../lib/core/shell/confirm";
import { showToast } from "../lib/core/shell/toasts";
import { chatsApi } from "./api";
import type { ChatSummary } from "./types";
import "./chats.css";

/** Trashed chats: restore, delete permanently, empty the trash. */
export function TrashPage() {
  const [items, setItems] = createSignal<ChatSummary[]>([]);
  const [cursor, setCursor] = createSignal<string | null>(null);
  const [loaded, setLoaded] = createSignal(false);
  const [error, setError] = createSignal<string>();
  const load = async (more = false) => {
    try {
      const page: Page<ChatSummary> = await chatsApi.trashList({
        query: more && cursor() ? { cursor: cursor()! } : {},
      });
      setItems((list) => (more ? [...list, ...page.items] : page.items));
      setCursor(page.nextCursor ?? null);
    } catch (e) {
      setError(displayMessage(e));
    }
    setLoaded(true);
  };
  void load();
  const title = (c: ChatSummary) => c.title || "Untitled chat";
  const act = async (action: () => Promise<unknown>) => {
    setError(undefined);
    try {
      await action();
    } catch (e) {
      setError(displayMessage(e));
    }
    await load();
  };

  return (
    <div class="page chats-trash">
      <A class="back-link" href="/chats">
        Chats
      </A>
      <h1>Trash</h1>
      <Show when={items().length > 0}>
        <button
          type="button"
          class="button danger"
          onClick={async () => {
            const ok = await confirmAction({
              title: "Empty trash?",
              body: "Every chat in the trash is deleted permanently. This can't be undone.",
              confirm: "Empty trash",
              cancel: "Cancel",
            });
            if (ok) await act(() => chatsApi.emptyTrash());
          }}
        >
          Empty trash
        </button>
      </Show>
      <Show when={error()}>
        <p class="chats-error" role="alert">
          {error()}
        </p>
      </Show>
      <Show when={loaded() && items().length === 0}>
        <p>The trash is empty.</p>
      </Show>
      <ul class="chats-trash-list">
        <For each={items()}>
          {(c) => (
            <li>
              <span>{title(c)}</span>
              <button
                type="button"
                class="button"
                onClick={() =>
                  act(async () => {
                    await chatsApi.restore({ path: { chatId: c.id } });
                    showToast({ region: "notifications", text: `Restored ${title(c)}.` });
                  })
                }
              >
                Restore
              </button>
              <button
                type="button"
                class="button danger"
                onClick={async () => {
                  const ok = await confirmAction({
                    title: `Delete ${title(c)} permanently?`,
                    body: "This can't be undone.",
                    confirm: "Delete permanently",
                    cancel: "Cancel",
                  });
                  if (ok) await act(() => chatsApi.purge({ path: { chatId: c.id } }));
                }}
              >
                Delete permanently
              </button>
            </li>
          )}
        </For>
      </ul>
      <Show when={cursor()}>
        <button type="button" class="button" onClick={() => void load(true)}>
          More chats
        </button>
      </Show>
    </div>
  );
}
