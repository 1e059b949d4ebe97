import "../../../flashcards/flashcards.css";
import { DatabasePage } from "../../../flashcards/pages/DatabasePage";

/** /flashcards/database */
export default function FlashcardsDatabase() {
  return <DatabasePage />;
}
