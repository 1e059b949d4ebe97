import type { HitKind } from "../types";

const card: HitKind = {
  kind: "card",
  label: "Flashcard",
  icon: "flashcards",
  destination: (hit) => `/flashcards/${encodeURIComponent(hit.id)}/edit`,
};
export default card;
