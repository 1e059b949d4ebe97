import "../../../flashcards/flashcards.css";
import { ReviewPage } from "../../../flashcards/review/ReviewPage";

/** /flashcards/review */
export default function FlashcardsReview() {
  return <ReviewPage />;
}
