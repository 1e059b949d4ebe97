import { typed } from "../lib/core/api/operations";
import { mutation, query } from "../lib/core/cache";

export type Category = "bug" | "feature_idea" | "general";
export type Status = "new" | "reviewed" | "archived";

export interface FeedbackItem {
  id: string;
  category: Category | "poll_item";
  app: string;
  message: string;
  status: Status;
  createdAt: string;
  replyCount: number;
  unread: boolean;
  email?: string | null;
  userSeenAt?: string | null;
}
export interface Reply {
  message: string;
  createdAt: string;
  fromAdmin: boolean;
}
interface Page<T> {
  items: T[];
  nextCursor: string | null;
}

export const feedbackApi = {
  send: typed<{ category: Category; message: string; app?: string }, FeedbackItem>(
    "POST /api/feedback",
  ),
  mine: typed<never, Page<FeedbackItem>>("GET /api/feedback/mine"),
  thread: typed<never, { feedback: FeedbackItem; replies: Reply[] }>(
    "GET /api/feedback/{feedbackId}",
  ),
  reply: typed<{ message: string }, unknown>("POST /api/feedback/{feedbackId}/replies"),
  seen: typed<never, unknown>("POST /api/feedback/{feedbackId}/seen"),
  unseen: typed<never, unknown>("POST /api/feedback/{feedbackId}/unseen"),
  unread: typed<never, { mine: number; inbox: number }>("GET /api/feedback/unread-count"),
};

export const categories: { value: Category; label: string; hint: string }[] = [
  { value: "bug", label: "Bug report", hint: "Something is broken or behaves oddly." },
  {
    value: "feature_idea",
    label: "Feature idea",
    hint: "Something you would like Quorvantis to do.",
  },
  { value: "general", label: "General", hint: "Anything else on your mind." },
];

export function categoryLabel(c: string): string {
  return c === "poll_item"
    ? "Poll proposal"
    : (categories.find((x) => x.value === c)?.label ?? "General");
}
export function statusLabel(s: string): string {
  return s === "reviewed" ? "Reviewed" : s === "archived" ? "Archived" : "New";
}
/** A category named in a link; an unknown one counts as general. */
export function categoryFromLink(value: string | undefined): Category {
  return categories.some((c) => c.value === value) ? (value as Category) : "general";
}

/** The message check of the form: trimmed, required, at most 5000 characters (code points). */
export function messageProblem(message: string): string | undefined {
  const trimmed = message.trim();
  if (!trimmed) return "Write a message";
  if ([...trimmed].length > 5000) return "Keep it under 5000 characters";
  return undefined;
}

const feedbackKeys = ["feedback:"];

export const myFeedback = query(
  (cursor?: string) => feedbackApi.mine({ query: cursor ? { cursor } : {} }),
  "feedback:mine",
);
export const feedbackThread = query(
  (feedbackId: string) => feedbackApi.thread({ path: { feedbackId } }).catch(() => null),
  "feedback:thread",
);
export const unreadCounts = query(
  () => feedbackApi.unread().catch(() => ({ mine: 0, inbox: 0 })),
  "feedback:unread",
);

export const sendFeedback = mutation(
  (body: { category: Category; message: string; app?: string }) => feedbackApi.send({ body }),
  feedbackKeys,
);
export const replyTo = mutation(
  (feedbackId: string, message: string) =>
    feedbackApi.reply({ path: { feedbackId }, body: { message } }),
  feedbackKeys,
);
export const markSeen = mutation(
  (feedbackId: string) => feedbackApi.seen({ path: { feedbackId } }),
  feedbackKeys,
);
