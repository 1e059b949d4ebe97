import "../../../../flashcards/flashcards.css";
import { A, createAsync, useParams } from "@solidjs/router";
import { Show } from "solid-js";
import { cardById } from "../../../../flashcards/data";
import { CardFormPage } from "../../../../flashcards/pages/CardFormPage";

/** /flashcards/:cardId/edit */
export default function FlashcardsEdit() {
  const params = useParams();
  // Wrapped so that "still loading" and "not found" differ.
  const loaded = createAsync(async () => ({ card: await cardById(params.cardId!) }));
  return (
    <Show when={loaded()}>
      <Show
        when={loaded()?.card}
        keyed
        fallback={
          <div class="page fc-page">
            <h1>Card not found</h1>
            <p>This card no longer exists.</p>
            <A href="/flashcards/database">Back to the database</A>
          </div>
        }
      >
        {(c) => <CardFormPage card={c} />}
      </Show>
    </Show>
  );
}
