import { A } from "@solidjs/router";
import { For, Show, createEffect, createSignal, on } from "solid-js";
import { displayMessage } from "../lib/core/api/errors";
import type { Page } from "../lib/core/records/pages";
import { confirmAction } from "../lib/core/shell/confirm";
import { chatsApi } from "./api";
import type { ChatFolder, ChatSummary } from "./types";

/** Every page of a list walked 100 at a time. */
async function all<T>(load: (cursor?: string) => Promise<Page<T>>): Promise<T[]> {
  const out: T[] = [];
  let cursor: string | undefined;
  do {
    const page = await load(cursor);
    out.push(...page.items);
    cursor = page.nextCursor ?? undefined;
  } while (cursor);
  return out;
}

const byPosition = <T extends { position: number }>(a: T, b: T) => a.position - b.position;

/** Files a chat in a folder, at the top of the tree, or back in Recents. */
export function MoveChat(props: {
  chat: ChatSummary;
  folders: ChatFolder[];
  onMoved: () => void;
  onError: (text: string) => void;
}) {
  const current = () => (!props.chat.filed ? "recents" : (props.chat.folderId ?? "top"));
  return (
    <select
      class="chats-move"
      aria-label={`Move ${props.chat.title || "Untitled chat"} to`}
      value={current()}
      onChange={async (e) => {
        const to = e.currentTarget.value;
        try {
          await chatsApi.move({
            body:
              to === "recents"
                ? { kind: "chat", id: props.chat.id, destination: "recents", index: 0 }
                : {
                    kind: "chat",
                    id: props.chat.id,
                    destination: "tree",
                    ...(to === "top" ? {} : { parentId: to }),
                    index: 0,
                  },
          });
        } catch (err) {
          props.onError(displayMessage(err));
        }
        props.onMoved();
      }}
    >
      <option value="recents">Recents</option>
      <option value="top">Saved (top level)</option>
      <For each={props.folders}>{(f) => <option value={f.id}>{f.name}</option>}</For>
    </select>
  );
}

/** The Saved tree: folders with their filed chats, and the folder actions. */
export function SavedTree(props: {
  chatId?: string;
  version: number;
  onChanged: () => void;
  onFolders: (folders: ChatFolder[]) => void;
}) {
  const [folders, setFolders] = createSignal<ChatFolder[]>([]);
  const [chats, setChats] = createSignal<ChatSummary[]>([]);
  const [renaming, setRenaming] = createSignal<string>();
  const [problem, setProblem] = createSignal<string>();
  const load = async () => {
    try {
      const [f, c] = await Promise.all([
        all((cursor) => chatsApi.folders({ query: { limit: 100, ...(cursor ? { cursor } : {}) } })),
        all((cursor) =>
          chatsApi.list({ query: { filed: "true", limit: 100, ...(cursor ? { cursor } : {}) } }),
        ),
      ]);
      setFolders(f);
      setChats(c);
      props.onFolders(f);
    } catch {
      /* the tree stays as it was */
    }
  };
  createEffect(
    on(
      () => props.version,
      () => void load(),
    ),
  );

  const act = async (action: () => Promise<unknown>) => {
    setProblem(undefined);
    try {
      await action();
    } catch (e) {
      setProblem(displayMessage(e));
    }
    props.onChanged();
  };
  const newFolder = (parentId?: string) =>
    act(async () => {
      const f = await chatsApi.createFolder({
        body: { name: "New folder", ...(parentId ? { parentId } : {}) },
      });
      setRenaming(f.id);
    });
  const rename = (f: ChatFolder, name: string) => {
    // Enter ends the rename; the blur that follows must not send it again.
    if (renaming() !== f.id) return;
    setRenaming(undefined);
    const trimmed = name.trim();
    if (!trimmed || trimmed === f.name) return;
    void act(() => chatsApi.renameFolder({ path: { folderId: f.id }, body: { name: trimmed } }));
  };
  const remove = async (f: ChatFolder) => {
    const ok = await confirmAction({
      title: `Delete folder “${f.name}”?`,
      body: "Its subfolders are deleted too. Chats inside go back to Recents.",
      confirm: "Delete folder",
      cancel: "Cancel",
    });
    if (ok) void act(() => chatsApi.deleteFolder({ path: { folderId: f.id } }));
  };

  const Level = (p: { parentId: string | null }) => (
    <ul>
      <For
        each={folders()
          .filter((f) => f.parentId === p.parentId)
          .sort(byPosition)}
      >
        {(f) => (
          <li class="chats-folder">
            <Show
              when={renaming() === f.id}
              fallback={
                <div class="chats-row">
                  <span class="chats-folder-name">{f.name}</span>
                  <button
                    type="button"
                    class="button link"
                    aria-label={`Rename ${f.name}`}
                    onClick={() => setRenaming(f.id)}
                  >
                    Rename
                  </button>
                  <button
                    type="button"
                    class="button link"
                    aria-label={`New folder inside ${f.name}`}
                    onClick={() => void newFolder(f.id)}
                  >
                    New folder inside
                  </button>
                  <button
                    type="button"
                    class="button link"
                    aria-label={`Delete folder ${f.name}`}
                    onClick={() => void remove(f)}
                  >
                    Delete folder
                  </button>
                </div>
              }
            >
              <input
                aria-label="Folder name"
                value={f.name}
                ref={(el) => queueMicrotask(() => (el.focus(), el.select()))}
                onKeyDown={(e) => {
                  if (e.key === "Enter") rename(f, e.currentTarget.value);
                  else if (e.key === "Escape") setRenaming(undefined);
                }}
                onBlur={(e) => rename(f, e.currentTarget.value)}
              />
            </Show>
            <Level parentId={f.id} />
          </li>
        )}
      </For>
      <For
        each={chats()
          .filter((c) => c.folderId === p.parentId)
          .sort(byPosition)}
      >
        {(c) => (
          <li class="chats-row">
            <A href={`/chats/${c.id}`} aria-current={c.id === props.chatId ? "page" : undefined}>
              {c.title || "Untitled chat"}
            </A>
            <MoveChat chat={c} folders={folders()} onMoved={props.onChanged} onError={setProblem} />
          </li>
        )}
      </For>
    </ul>
  );

  return (
    <section aria-labelledby="chats-saved">
      <div class="chats-row">
        <h2 id="chats-saved">Saved</h2>
        <button type="button" class="button link" onClick={() => void newFolder()}>
          New folder
        </button>
      </div>
      <Level parentId={null} />
      <Show when={problem()}>
        <p class="chats-error" role="alert">
          {problem()}
        </p>
      </Show>
    </section>
  );
}
