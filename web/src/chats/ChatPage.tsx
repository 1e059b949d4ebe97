import { A, useNavigate } from "@solidjs/router";
import { For, Match, Show, Switch, createEffect, createSignal, on } from "solid-js";
import { ApiRequestError, displayMessage } from "../lib/core/api/errors";
import { useInfiniteList } from "../lib/core/cache";
import { showToast } from "../lib/core/shell/toasts";
import { chatsApi } from "./api";
import { useCommandRegion } from "../lib/core/commands/solid";
import { actionLine, offeredOptions } from "./actions";
import { registerComposerCommands } from "./commands";
import { createReferencePicker } from "./ReferencePicker";
import { MoveChat, SavedTree } from "./SavedTree";
import { asDeleteRequest, clientPart, pathTo, type ClientPart } from "./reply";
import { MarkdownText, StreamingText } from "./Text";
import { draftFor, saveDraft } from "./drafts";
import { busy, runs, startRun, stopRun } from "./runs";
import type { ChatDetail, ChatFolder, DeleteRequest, Message } from "./types";
import "./chats.css";

const settledMessage = (m: Message) => m.status === "complete" || m.status === "cancelled";

const FAILED = "The reply stopped before it finished. Your message is kept: retry it.";

/** A chat: Recents on the left, the thread, and the message box. */
export function ChatPage(props: { chatId?: string }) {
  const navigate = useNavigate();
  const key = () => props.chatId ?? "new";
  // Loaded by hand rather than as resources, so that a navigation never waits on them (the
  // page stays live while a reply streams) and "gone" differs from "still loading".
  // Recents 50 at a time; a refresh starts again from the first page.
  const [recentsVersion, setRecentsVersion] = createSignal(0);
  const recents = useInfiniteList(
    (_version: number, cursor) =>
      chatsApi.list({ query: { filed: "false", limit: 50, ...(cursor ? { cursor } : {}) } }),
    recentsVersion,
  );
  const [detail, setDetail] = createSignal<ChatDetail | null | undefined>();
  const [folders, setFolders] = createSignal<ChatFolder[]>([]);
  const refetchRecents = async () => {
    setRecentsVersion((v) => v + 1);
  };
  const refetch = async () => {
    const chatId = props.chatId;
    if (!chatId) return setDetail(undefined);
    try {
      const d = await chatsApi.get({ path: { chatId } });
      if (props.chatId === chatId) setDetail(d);
    } catch (e) {
      if (props.chatId === chatId && e instanceof ApiRequestError && e.status === 404)
        setDetail(null);
    }
  };
  createEffect(
    on(
      () => props.chatId,
      () => void refetch(),
    ),
  );
  const [text, setTextSignal] = createSignal(draftFor(props.chatId ?? "new").text);
  const setText = (value: string) => {
    setTextSignal(value);
    // An edit in progress is not the chat's draft.
    if (!editing()) saveDraft(key(), { text: value, files: [] });
  };
  createEffect(
    on(
      () => props.chatId,
      (id) => setTextSignal(draftFor(id ?? "new").text),
      { defer: true },
    ),
  );
  const [alert, setAlert] = createSignal<string>();
  const run = () => runs()[key()] ?? (props.chatId ? undefined : runs()["new"]);
  const live = () => {
    const r = run();
    return r && (r.phase === "connecting" || r.phase === "streaming") ? r : undefined;
  };

  // A reply still being written with no run of this page (opened or reloaded meanwhile) is
  // followed by polling: every 2 s, giving up only after 60 polls that saw no change.
  let polling = false;
  createEffect(() => {
    const d = detail();
    if (polling || !d || live() || !d.messages.some((m) => m.status === "streaming")) return;
    polling = true;
    void (async () => {
      let last = JSON.stringify(d.messages.map((m) => m.parts));
      for (let unchanged = 0; unchanged < 60 && props.chatId === d.id;) {
        await new Promise((r) => setTimeout(r, 2000));
        await refetch();
        const now = detail();
        if (!now || !now.messages.some((m) => m.status === "streaming")) break;
        const seen = JSON.stringify(now.messages.map((m) => m.parts));
        if (seen === last) unchanged++;
        last = seen;
      }
      polling = false;
      void refetchRecents();
    })();
  });

  const settled = () => {
    void refetchRecents();
    if (props.chatId) void refetch();
  };

  // Editing a question sends the new text as a sibling of it: same parent, same files.
  const [editing, setEditing] = createSignal<Message>();
  const textOf = (m: Message) => m.parts.map((p) => ("type" in p ? p.text : "")).join("");
  const startEdit = (m: Message) => {
    setEditing(m);
    setTextSignal(textOf(m));
    document.getElementById("chats-message")?.focus();
  };
  const cancelEdit = () => {
    setEditing(undefined);
    setTextSignal(draftFor(key()).text);
  };

  const send = async () => {
    const content = text().trim();
    if (!content || busy(key())) return;
    const edited = editing();
    if (edited && content === textOf(edited).trim()) return;
    const path = detail() ? pathTo(detail()!.messages, detail()!.activeLeafId) : [];
    const base = edited ? edited.parentId : (path.at(-1)?.id ?? null);
    setEditing(undefined);
    setText("");
    setAlert(undefined);
    await startRun(
      key(),
      {
        template: "/api/chats/stream",
        body: {
          content,
          ...(props.chatId ? { chatId: props.chatId, parentId: base } : {}),
          ...(edited && edited.files.length ? { fileIds: edited.files.map((f) => f.id) } : {}),
        },
        question: content,
        base,
      },
      (chatId) => {
        void refetchRecents();
        if (!props.chatId) navigate(`/chats/${chatId}`, { replace: true });
      },
      settled,
    );
  };

  const retry = (m: Message) =>
    void startRun(
      key(),
      {
        template: "/api/chats/{chatId}/messages/{messageId}/retry",
        path: { chatId: props.chatId!, messageId: m.id },
        question: "",
        base: m.parentId,
      },
      () => undefined,
      settled,
    );

  const answer = async (request: DeleteRequest, confirm: boolean) => {
    try {
      await chatsApi.answer({
        path: { chatId: props.chatId!, requestId: request.confirmationId },
        body: { confirm },
      });
    } catch (e) {
      setAlert(displayMessage(e));
    }
    void refetch();
  };

  const switchTo = async (messageId: string) => {
    setAlert(undefined);
    try {
      await chatsApi.active({ path: { chatId: props.chatId! }, body: { messageId } });
    } catch (e) {
      setAlert(displayMessage(e));
    }
    void refetch();
  };

  const act = async (action: () => Promise<unknown>) => {
    setAlert(undefined);
    try {
      await action();
    } catch (e) {
      setAlert(displayMessage(e));
    }
  };
  const fork = (m: Message) =>
    act(async () => {
      const copy = await chatsApi.fork({
        path: { chatId: props.chatId! },
        body: { messageId: m.id },
      });
      void refetchRecents();
      navigate(`/chats/${copy.id}`);
    });
  const pin = (m: Message) =>
    act(async () => {
      await chatsApi.prefer({ path: { chatId: props.chatId!, messageId: m.id } });
      await refetch();
    });
  const deleteChat = () =>
    act(async () => {
      const d = detail();
      if (!d) return;
      await chatsApi.trash({ path: { chatId: d.id } });
      showToast({
        region: "undo",
        text: `Moved ${d.title ? `"${d.title}"` : "the chat"} to the trash.`,
        undo: () =>
          void chatsApi.restore({ path: { chatId: d.id } }).then(() => {
            void refetchRecents();
            navigate(`/chats/${d.id}`);
          }),
      });
      void refetchRecents();
      navigate("/chats");
    });

  registerComposerCommands();
  let composerBox: HTMLTextAreaElement | undefined;
  const picker = createReferencePicker(() => composerBox, setText);
  const composerRegion = useCommandRegion("chats.composer", () => ({
    send: () => {
      if (!picker.pick()) void send();
    },
    cancel: () => {
      if (picker.close()) return true;
      if (!editing()) return false;
      cancelEdit();
      return true;
    },
  }));

  // A suggested reply goes into the message box; nothing is sent.
  const pickOption = (option: string) => {
    setText(option);
    document.getElementById("chats-message")?.focus();
  };

  const thread = () => {
    const d = detail();
    if (!d) return [];
    return pathTo(d.messages, d.activeLeafId);
  };
  // While a run is live, its reply replaces the stored one.
  const liveReply = () => live()?.state.reply;
  const shown = () => {
    const r = live();
    if (!r) return thread();
    const d = detail();
    const upTo = d ? pathTo(d.messages, r.base) : [];
    const reply = r.state.reply;
    return reply
      ? upTo.filter((m) => m.id !== reply.messageId && m.id !== reply.userMessageId)
      : upTo;
  };

  const partsOf = (m: Message): ClientPart[] =>
    m.parts.map((p, i) => clientPart(p, i, m.status === "streaming"));

  return (
    <div class="chats">
      <nav class="chats-panel" aria-label="Chats">
        <A class="button" href="/chats">
          New chat
        </A>
        <A class="button" href="/chats/trash">
          Trash
        </A>
        <h2>Recents</h2>
        <ul>
          <For each={recents.items()}>
            {(c) => (
              <li class="chats-row">
                <A
                  href={`/chats/${c.id}`}
                  aria-current={c.id === props.chatId ? "page" : undefined}
                >
                  {c.title || "Untitled chat"}
                </A>
                <MoveChat
                  chat={c}
                  folders={folders()}
                  onMoved={() => void refetchRecents()}
                  onError={setAlert}
                />
              </li>
            )}
          </For>
        </ul>
        <Show when={recents.hasMore()}>
          <button
            type="button"
            class="button link"
            disabled={recents.pending()}
            onClick={() => void recents.loadMore()}
          >
            {recents.pending() ? "Loading more chats" : "More chats"}
          </button>
        </Show>
        <SavedTree
          chatId={props.chatId}
          version={recentsVersion()}
          onChanged={() => void refetchRecents()}
          onFolders={setFolders}
        />
      </nav>
      <main class="chats-main">
        <Show
          when={!props.chatId || detail() !== null || live()}
          fallback={
            <div class="page">
              <h1>Chat not found</h1>
              <p>This chat no longer exists.</p>
              <A href="/chats">Chats</A>
            </div>
          }
        >
          <header class="chats-header">
            <h1 class="chats-title">{detail()?.title || "New chat"}</h1>
            <Show when={detail()}>
              <button type="button" class="button" onClick={() => void deleteChat()}>
                Delete chat
              </button>
            </Show>
          </header>
          <ol class="chats-thread" aria-label="Messages">
            <Show when={!props.chatId && !live()}>
              <li class="chats-empty">How can I help you?</li>
            </Show>
            <For each={shown()}>
              {(m) => (
                <li class={`chats-message chats-${m.role}`}>
                  <span class="chats-role">{m.role === "user" ? "You" : "Assistant"}</span>
                  <Parts
                    parts={partsOf(m)}
                    onAnswer={answer}
                    settled={m.status !== "streaming"}
                    onOption={m.id === shown().at(-1)?.id && !live() ? pickOption : undefined}
                  />
                  <Show when={m.status === "error"}>
                    <p class="chats-error" role="alert">
                      {m.error || FAILED}
                    </p>
                  </Show>
                  <Versions message={m} all={detail()?.messages ?? []} onSwitch={switchTo} />
                  <Show when={m.status === "cancelled"}>
                    <p class="chats-note">Stopped</p>
                  </Show>
                  <Show when={m.role === "user" && !live()}>
                    <button type="button" class="button link" onClick={() => startEdit(m)}>
                      Edit message
                    </button>
                  </Show>
                  <Show when={m.role === "assistant" && m.parentId && settledMessage(m) && !live()}>
                    <button type="button" class="button link" onClick={() => void fork(m)}>
                      Fork into a new chat
                    </button>
                  </Show>
                  <Show
                    when={
                      settledMessage(m) &&
                      !m.preferred &&
                      (detail()?.messages ?? []).filter((x) => x.parentId === m.parentId).length > 1
                    }
                  >
                    <button type="button" class="button link" onClick={() => void pin(m)}>
                      Pin as canonical path
                    </button>
                  </Show>
                  <Show
                    when={
                      m.role === "assistant" && m.parentId && m.status !== "streaming" && !live()
                    }
                  >
                    <button type="button" class="button link" onClick={() => retry(m)}>
                      Try again
                    </button>
                  </Show>
                </li>
              )}
            </For>
            <Show when={live()}>
              {(r) => (
                <>
                  <Show when={r().question}>
                    <li class="chats-message chats-user">
                      <span class="chats-role">You</span>
                      <p class="chats-text">{r().question}</p>
                    </li>
                  </Show>
                  <li class="chats-message chats-assistant" aria-live="polite">
                    <span class="chats-role">Assistant</span>
                    <Show
                      when={(r().state.reply?.parts.length ?? 0) > 0}
                      fallback={<p class="chats-note">Thinking…</p>}
                    >
                      <Parts
                        parts={r().state.reply!.parts}
                        onAnswer={answer}
                        settled={false}
                        live
                      />
                    </Show>
                  </li>
                </>
              )}
            </Show>
            <Show when={run()?.phase === "failed"}>
              <li class="chats-error" role="alert">
                {run()!.error}
              </li>
            </Show>
          </ol>
          <form
            class="chats-composer"
            onSubmit={(e) => {
              e.preventDefault();
              void send();
            }}
          >
            <label for="chats-message">Message</label>
            <Show when={editing()}>
              <p class="chats-editing">
                Editing a message: sent as a new version{" "}
                <button type="button" class="button link" onClick={cancelEdit}>
                  Cancel
                </button>
              </p>
            </Show>
            <textarea
              id="chats-message"
              rows={props.chatId ? 1 : 4}
              placeholder="Ask anything. Shift+Enter for a new line"
              value={text()}
              ref={(el) => {
                composerBox = el;
                composerRegion(el);
              }}
              data-command-editor
              aria-autocomplete="list"
              aria-controls={picker.activeId() ? "chats-reference-list" : undefined}
              aria-activedescendant={picker.activeId()}
              onInput={(e) => {
                setText(e.currentTarget.value);
                picker.update();
              }}
              onClick={() => picker.update()}
              onKeyUp={(e) => {
                if (["ArrowLeft", "ArrowRight", "Home", "End"].includes(e.key)) picker.update();
              }}
              onKeyDown={(e) => {
                if (!picker.open()) return;
                const ctrl = e.ctrlKey && !e.altKey && !e.metaKey;
                const by =
                  e.key === "ArrowDown" || (ctrl && e.key === "n")
                    ? 1
                    : e.key === "ArrowUp" || (ctrl && e.key === "p")
                      ? -1
                      : 0;
                if (by) {
                  e.preventDefault();
                  picker.move(by);
                } else if (e.key === "Tab" && !e.shiftKey) {
                  e.preventDefault();
                  picker.pick();
                }
              }}
            />
            <picker.List />
            <Show
              when={live()}
              fallback={
                <button type="submit" class="button primary">
                  Send
                </button>
              }
            >
              <button type="button" class="button" onClick={() => void stopRun(live()!.key)}>
                Stop
              </button>
            </Show>
            <Show when={alert()}>
              <p class="chats-error" role="alert">
                {alert()}
              </p>
            </Show>
          </form>
        </Show>
      </main>
    </div>
  );
}

/** "N / M" between the previous and next sibling, under a message with versions. */
function Versions(props: { message: Message; all: Message[]; onSwitch: (id: string) => void }) {
  const siblings = () => props.all.filter((m) => m.parentId === props.message.parentId);
  const index = () => siblings().findIndex((m) => m.id === props.message.id);
  const noun = () => (props.message.role === "user" ? "version" : "response");
  return (
    <Show when={siblings().length > 1}>
      <div class="chats-versions">
        <button
          type="button"
          class="button"
          aria-label={`Previous ${noun()}`}
          disabled={index() === 0}
          onClick={() => props.onSwitch(siblings()[index() - 1]!.id)}
        >
          ‹
        </button>
        <span>
          {index() + 1} / {siblings().length}
        </span>
        <button
          type="button"
          class="button"
          aria-label={`Next ${noun()}`}
          disabled={index() === siblings().length - 1}
          onClick={() => props.onSwitch(siblings()[index() + 1]!.id)}
        >
          ›
        </button>
      </div>
    </Show>
  );
}

function Parts(props: {
  parts: ClientPart[];
  settled: boolean;
  /** Text of a live reply shows through the line renderer until the stored reply arrives. */
  live?: boolean;
  /** Given only where suggested replies may be picked: the newest message, no run busy. */
  onOption?: (text: string) => void;
  onAnswer: (r: DeleteRequest, confirm: boolean) => void;
}) {
  return (
    <For each={props.parts}>
      {(p) => (
        <Switch>
          <Match when={p.kind === "text" && p}>
            {(t) => (
              <Show when={props.live || t().streaming} fallback={<MarkdownText text={t().text} />}>
                <StreamingText text={t().text} streaming={t().streaming} />
              </Show>
            )}
          </Match>
          <Match when={offeredOptions(p).length > 0 && offeredOptions(p)}>
            {(options) => (
              <Show when={props.onOption}>
                <div class="chats-options" role="group" aria-label="Suggested replies">
                  <For each={options()}>
                    {(o) => (
                      <button type="button" class="button" onClick={() => props.onOption?.(o)}>
                        {o}
                      </button>
                    )}
                  </For>
                </div>
              </Show>
            )}
          </Match>
          <Match when={p.kind === "tool" && p.state === "done" && asDeleteRequest(p.output)}>
            {(r) => <DeleteCard request={r()} settled={props.settled} onAnswer={props.onAnswer} />}
          </Match>
          <Match when={p.kind === "tool" && p}>
            {(t) => {
              const line = () => actionLine(t() as Extract<ClientPart, { kind: "tool" }>);
              return (
                <p class="chats-tool">
                  {line().text}
                  <Show when={line().link}>
                    {(href) => (
                      <>
                        {" "}
                        <A href={href()}>Open</A>
                      </>
                    )}
                  </Show>
                </p>
              );
            }}
          </Match>
        </Switch>
      )}
    </For>
  );
}

function DeleteCard(props: {
  request: DeleteRequest;
  settled: boolean;
  onAnswer: (r: DeleteRequest, confirm: boolean) => void;
}) {
  const [deleting, setDeleting] = createSignal(false);
  const r = () => props.request;
  return (
    <div class="chats-delete" role="group" aria-label="Delete request">
      <Switch>
        <Match when={r().status === "awaiting_confirmation"}>
          <p>Delete {r().summary}?</p>
          <button
            type="button"
            class="button danger"
            disabled={!props.settled || deleting()}
            onClick={() => {
              setDeleting(true);
              props.onAnswer(r(), true);
            }}
          >
            {deleting() ? "Deleting…" : "Delete"}
          </button>
          <button
            type="button"
            class="button"
            disabled={!props.settled}
            onClick={() => props.onAnswer(r(), false)}
          >
            Cancel
          </button>
          <Show when={!props.settled}>
            <p class="chats-note">Answer once the reply finishes.</p>
          </Show>
        </Match>
        <Match when={r().status === "deleted"}>
          <p>Deleted {r().summary}.</p>
        </Match>
        <Match when={r().status === "cancelled"}>
          <p>Kept {r().summary}.</p>
        </Match>
        <Match when={r().status === "failed"}>
          <p>
            Couldn’t delete {r().summary}. {r().error}
          </p>
        </Match>
        <Match when={r().status === "expired"}>
          <p>Not deleted: the request to delete {r().summary} expired.</p>
        </Match>
      </Switch>
    </div>
  );
}
