import { useParams } from "@solidjs/router";
import { ChatPage } from "../../../chats/ChatPage";

/** /chats/:chatId */
export default function ChatsChat() {
  const params = useParams();
  return <ChatPage chatId={params.chatId} />;
}
