import { A, createAsync, useParams, useSearchParams } from "@solidjs/router";
import { For, Show, createEffect, createSignal } from "solid-js";
import { accountOverview } from "../../../account/data";
import { displayMessage } from "../../../lib/core/api/errors";
import { setFeedbackStatus } from "../../../admin/data";
import { feedbackThread, markSeen, replyTo, type Status } from "../../../feedback/data";

export default function FeedbackThreadPage() {
  const params = useParams();
  const [search] = useSearchParams();
  const fromAdmin = () => search.from === "admin";
  const thread = createAsync(() => feedbackThread(params.id!));
  const account = createAsync(() => accountOverview());
  const [draft, setDraft] = createSignal("");
  const [problem, setProblem] = createSignal<string>();
  const viewerIsAuthor = () =>
    !!thread()?.feedback.email && thread()?.feedback.email === account()?.email;

  // Opening an unread thread marks it seen; a failure changes nothing visible.
  createEffect(() => {
    const t = thread();
    if (t?.feedback.unread) void markSeen(t.feedback.id).catch(() => {});
  });

  const send = async () => {
    const message = draft().trim();
    if (!message) {
      setProblem("Write a message");
      return;
    }
    setProblem(undefined);
    try {
      await replyTo(params.id!, message);
      setDraft("");
    } catch (error) {
      setProblem(displayMessage(error));
    }
  };

  return (
    <div class="page narrow">
      <A href={fromAdmin() ? "/admin/feedback" : "/feedback/mine"} class="back-link">
        {fromAdmin() ? "Inbox" : "Your feedback"}
      </A>
      <Show when={thread() !== undefined}>
        <Show
          when={thread()}
          fallback={
            <>
              <h1>Feedback not found</h1>
              <p>This feedback no longer exists.</p>
            </>
          }
        >
          {(t) => {
            const label = (fromStaff: boolean) =>
              fromStaff === !viewerIsAuthor() ? "You" : "Them";
            return (
              <>
                <h1>Feedback</h1>
                <p class="lead">Your message and the replies to it.</p>
                <p class="muted">{t().feedback.email ?? "deleted account"}</p>
                <Show when={fromAdmin() && !viewerIsAuthor()}>
                  <div class="row">
                    <For
                      each={
                        [
                          ["reviewed", "Mark reviewed"],
                          ["archived", "Archive"],
                          ["new", "Mark new"],
                        ] as [Status, string][]
                      }
                    >
                      {([status, label]) => (
                        <Show when={t().feedback.status !== status}>
                          <button
                            type="button"
                            class="button"
                            onClick={() =>
                              void setFeedbackStatus(t().feedback.id, status).catch((error) =>
                                setProblem(displayMessage(error)),
                              )
                            }
                          >
                            {label}
                          </button>
                        </Show>
                      )}
                    </For>
                  </div>
                </Show>
                <ol class="conversation stack" style={{ "list-style": "none", padding: 0 }}>
                  <li class="card">
                    <strong>{label(false)}</strong>{" "}
                    <span class="muted">{new Date(t().feedback.createdAt).toLocaleString()}</span>
                    <p class="message-text" style={{ "white-space": "pre-wrap" }}>
                      {t().feedback.message}
                    </p>
                  </li>
                  <For each={t().replies}>
                    {(r) => (
                      <li class="card">
                        <strong>{label(r.fromAdmin)}</strong>{" "}
                        <span class="muted">{new Date(r.createdAt).toLocaleString()}</span>
                        <Show when={fromAdmin() && !viewerIsAuthor() && r.fromAdmin}>
                          {" "}
                          <span class="muted">
                            {(t().feedback.userSeenAt ?? "") > r.createdAt ? "Seen" : "Not seen"}
                          </span>
                        </Show>
                        <p class="message-text" style={{ "white-space": "pre-wrap" }}>
                          {r.message}
                        </p>
                      </li>
                    )}
                  </For>
                </ol>
                <form
                  class="stack"
                  onSubmit={(e) => {
                    e.preventDefault();
                    void send();
                  }}
                >
                  <label for="feedback-reply">Reply</label>
                  <textarea
                    id="feedback-reply"
                    rows={3}
                    placeholder="Write a reply (Enter to send, Shift+Enter for a new line)"
                    value={draft()}
                    onInput={(e) => setDraft(e.currentTarget.value)}
                    onKeyDown={(e) => {
                      if (e.key === "Enter" && !e.shiftKey && !e.isComposing) {
                        e.preventDefault();
                        void send();
                      }
                    }}
                  />
                  <Show when={problem()}>
                    <p class="form-error" role="alert">
                      {problem()}
                    </p>
                  </Show>
                </form>
              </>
            );
          }}
        </Show>
      </Show>
    </div>
  );
}
