import "../../../flashcards/flashcards.css";
import { HomePage } from "../../../flashcards/pages/HomePage";

/** /flashcards */
export default function FlashcardsHome() {
  return <HomePage />;
}
