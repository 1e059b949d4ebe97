import { ChatPage } from "../../../chats/ChatPage";

/** /chats: a new chat. */
export default function ChatsNew() {
  return <ChatPage />;
}
