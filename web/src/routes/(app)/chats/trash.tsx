import { TrashPage } from "../../../chats/TrashPage";

/** /chats/trash */
export default function ChatsTrash() {
  return <TrashPage />;
}
