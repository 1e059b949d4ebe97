import { A, createAsync } from "@solidjs/router";
import { For, Show, createSignal } from "solid-js";
import { categoryLabel, myFeedback, statusLabel, type FeedbackItem } from "../../../feedback/data";
import { feedbackApi } from "../../../feedback/data";

export default function MyFeedbackPage() {
  const first = createAsync(() => myFeedback());
  const [more, setMore] = createSignal<FeedbackItem[]>([]);
  const [cursor, setCursor] = createSignal<string | null | undefined>();
  const next = () => (cursor() === undefined ? first()?.nextCursor : cursor());
  const items = () => [...(first()?.items ?? []), ...more()];
  const loadMore = async () => {
    const c = next();
    if (!c) return;
    const page = await feedbackApi.mine({ query: { cursor: c } });
    setMore([...more(), ...page.items]);
    setCursor(page.nextCursor);
  };
  return (
    <div class="page narrow">
      <h1>Your feedback</h1>
      <p class="lead">What you've sent us and any replies.</p>
      <p>
        <A href="/feedback" class="button">
          New feedback
        </A>
      </p>
      <Show when={first()}>
        <Show
          when={items().length > 0}
          fallback={
            <div class="card">
              <p>You haven't sent any feedback yet.</p>
              <A href="/feedback" class="button primary">
                Send feedback
              </A>
            </div>
          }
        >
          <ul class="manage-list">
            <For each={items()}>
              {(f) => (
                <li class="manage-row">
                  <A href={`/feedback/${f.id}`}>
                    <strong>{categoryLabel(f.category)}</strong>
                    {f.app ? ` · ${f.app}` : ""} · {statusLabel(f.status)} ·{" "}
                    {new Date(f.createdAt).toLocaleDateString()}
                  </A>
                  <p class="muted">{f.message.slice(0, 120)}</p>
                  <p class="muted">
                    {f.replyCount === 1 ? "1 reply" : `${f.replyCount} replies`}
                    <Show when={f.unread}>
                      {" "}
                      <span class="badge">New reply</span>
                    </Show>
                  </p>
                </li>
              )}
            </For>
          </ul>
          <Show when={next()}>
            <button type="button" class="button" onClick={() => void loadMore()}>
              More feedback
            </button>
          </Show>
        </Show>
      </Show>
    </div>
  );
}
