import "../../../flashcards/flashcards.css";
import { CardFormPage } from "../../../flashcards/pages/CardFormPage";

/** /flashcards/create */
export default function FlashcardsCreate() {
  return <CardFormPage />;
}
