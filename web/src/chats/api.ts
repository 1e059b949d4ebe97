import { typed } from "../lib/core/api/operations";
import type { Page } from "../lib/core/records/pages";
import type { ChatDetail, ChatFolder, ChatSummary, DeleteRequest } from "./types";

/** The chats operations of the service API, with their request and answer types. */
export const chatsApi = {
  list: typed<never, Page<ChatSummary>>("GET /api/chats"),
  get: typed<never, ChatDetail>("GET /api/chats/{chatId}"),
  active: typed<{ messageId: string }, unknown>("PUT /api/chats/{chatId}/active"),
  fork: typed<{ messageId?: string }, ChatDetail>("POST /api/chats/{chatId}/fork"),
  prefer: typed<never, unknown>("PUT /api/chats/{chatId}/messages/{messageId}/preferred"),
  trash: typed<never, unknown>("DELETE /api/chats/{chatId}"),
  restore: typed<never, ChatSummary>("POST /api/chats/{chatId}/restore"),
  purge: typed<never, unknown>("DELETE /api/chats/{chatId}/purge"),
  trashList: typed<never, Page<ChatSummary>>("GET /api/chats/trash"),
  emptyTrash: typed<never, unknown>("DELETE /api/chats/trash"),
  folders: typed<never, Page<ChatFolder>>("GET /api/chats/folders"),
  createFolder: typed<{ name: string; parentId?: string }, ChatFolder>("POST /api/chats/folders"),
  renameFolder: typed<{ name: string }, ChatFolder>("PATCH /api/chats/folders/{folderId}"),
  deleteFolder: typed<never, unknown>("DELETE /api/chats/folders/{folderId}"),
  move: typed<
    {
      kind: "chat" | "folder";
      id: string;
      destination: "recents" | "tree";
      parentId?: string;
      index: number;
    },
    unknown
  >("POST /api/chats/move"),
  stop: typed<never, unknown>("POST /api/chats/{chatId}/stop"),
  answer: typed<{ confirm: boolean }, Pick<DeleteRequest, "status" | "error">>(
    "POST /api/chats/{chatId}/delete-requests/{requestId}",
  ),
};
