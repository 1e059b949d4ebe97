import "../../../flashcards/flashcards.css";
import { TagsPage } from "../../../flashcards/pages/TagsPage";

/** /flashcards/tags */
export default function FlashcardsTags() {
  return <TagsPage />;
}
