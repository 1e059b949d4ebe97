import { A, createAsync, useSearchParams } from "@solidjs/router";
import { For, Show, createSignal } from "solid-js";
import { AdminOnly } from "../../../admin/AdminOnly";
import { inbox, type InboxFilter } from "../../../admin/data";
import {
  categories,
  categoryLabel,
  feedbackApi,
  type FeedbackItem,
  type Status,
} from "../../../feedback/data";
import { revalidate } from "../../../lib/core/cache";

const statuses: { value: string; label: string }[] = [
  { value: "new", label: "New" },
  { value: "reviewed", label: "Reviewed" },
  { value: "archived", label: "Archived" },
  { value: "all", label: "All" },
];

function Inbox() {
  const [params, setParams] = useSearchParams();
  const status = () => (params.status as string | undefined) ?? "new";
  const category = () => (params.category as string | undefined) ?? "";
  const filter = (): InboxFilter => ({
    status: status() === "all" ? undefined : (status() as Status),
    category: category() || undefined,
  });
  const first = createAsync(() => inbox(filter()));
  const [more, setMore] = createSignal<FeedbackItem[]>([]);
  const [cursor, setCursor] = createSignal<string | null | undefined>();
  // Read and unread flip a row at once; the list catches up when it reloads.
  const [flipped, setFlipped] = createSignal<Record<string, boolean>>({});
  const unread = (f: FeedbackItem) => flipped()[f.id] ?? f.unread;
  const next = () => (cursor() === undefined ? first()?.nextCursor : cursor());
  const items = () => [...(first()?.items ?? []), ...more()];
  const resetPaging = () => {
    setMore([]);
    setCursor(undefined);
  };
  const loadMore = async () => {
    const c = next();
    if (!c) return;
    const page = await inbox({ ...filter(), cursor: c });
    setMore([...more(), ...page.items]);
    setCursor(page.nextCursor);
  };
  const toggle = (f: FeedbackItem) => {
    const nowUnread = !unread(f);
    setFlipped({ ...flipped(), [f.id]: nowUnread });
    const call = nowUnread ? feedbackApi.unseen : feedbackApi.seen;
    void call({ path: { feedbackId: f.id } })
      .then(() => revalidate(["feedback:unread"]))
      .catch(() => {});
  };
  return (
    <div class="page narrow">
      <A href="/admin" class="back-link">
        Admin
      </A>
      <h1>Feedback inbox</h1>
      <p class="lead">
        Bug reports, ideas and messages, newest first. Poll comments are on each poll's results.
      </p>
      <div class="row">
        <label for="inbox-status">Status</label>
        <select
          id="inbox-status"
          value={status()}
          onChange={(e) => {
            resetPaging();
            setParams({ status: e.currentTarget.value });
          }}
        >
          <For each={statuses}>{(s) => <option value={s.value}>{s.label}</option>}</For>
        </select>
        <label for="inbox-category">Category</label>
        <select
          id="inbox-category"
          value={category()}
          onChange={(e) => {
            resetPaging();
            setParams({ category: e.currentTarget.value || undefined });
          }}
        >
          <option value="">All categories</option>
          <For each={categories}>{(c) => <option value={c.value}>{c.label}</option>}</For>
        </select>
      </div>
      <Show when={first()}>
        <Show when={items().length > 0} fallback={<p>No feedback here.</p>}>
          <ul class="manage-list">
            <For each={items()}>
              {(f) => (
                <li class="manage-row">
                  <A href={`/feedback/${f.id}?from=admin`}>
                    <Show when={unread(f)} fallback={<span>{f.email ?? "deleted account"}</span>}>
                      <strong>{f.email ?? "deleted account"}</strong>
                    </Show>
                  </A>
                  <p class="muted">
                    {categoryLabel(f.category)}
                    {f.app ? ` · ${f.app}` : ""} · {new Date(f.createdAt).toLocaleDateString()}
                  </p>
                  <p>{f.message.slice(0, 140)}</p>
                  <button type="button" class="button" onClick={() => toggle(f)}>
                    {unread(f) ? "Mark as read" : "Mark as unread"}
                  </button>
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

export default function AdminFeedbackPage() {
  return (
    <AdminOnly>
      <Inbox />
    </AdminOnly>
  );
}
