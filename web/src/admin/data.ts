import { typed } from "../lib/core/api/operations";
import { mutation, query } from "../lib/core/cache";
import type { FeedbackItem, Status } from "../feedback/data";

export const adminApi = {
  inbox: typed<never, { items: FeedbackItem[]; nextCursor: string | null }>(
    "GET /api/admin/feedback",
  ),
  setStatus: typed<{ status: Status }, FeedbackItem>("PATCH /api/admin/feedback/{feedbackId}"),
};

export interface InboxFilter {
  status?: Status;
  category?: string;
  cursor?: string;
}

export const inbox = query(
  (filter: InboxFilter) =>
    adminApi.inbox({
      query: {
        standalone: true,
        ...(filter.status ? { status: filter.status } : {}),
        ...(filter.category ? { category: filter.category } : {}),
        ...(filter.cursor ? { cursor: filter.cursor } : {}),
      },
    }),
  "feedback:list",
);

export const setFeedbackStatus = mutation(
  (feedbackId: string, status: Status) =>
    adminApi.setStatus({ path: { feedbackId }, body: { status } }),
  ["feedback:"],
);
