import { createAsync, useLocation, useParams } from "@solidjs/router";
import { Show, Suspense, createEffect, untrack } from "solid-js";
import { noteById } from "../../../notes/data";
import { NoteNotFound } from "../../../notes/NoteNotFound";
import { NotePane } from "../../../notes/editor/NotePane";
import { rememberNote } from "../../../notes/recent";

/** /notes/:noteId: one note open in the workspace. */
export default function NoteRoute() {
  const params = useParams<{ noteId: string }>();
  const location = useLocation<{ focusTitle?: boolean }>();
  const note = createAsync(() => noteById(params.noteId));
  createEffect(() => {
    if (note()) rememberNote(params.noteId);
  });
  return (
    <>
      <Suspense fallback={<p class="notes-loading">Loading…</p>}>
        <Show when={note()} fallback={<NoteNotFound />}>
          {(n) => (
            <Show when={n().id} keyed>
              {(_id) => (
                <NotePane
                  note={n()}
                  focusTitle={untrack(() => location.state?.focusTitle === true)}
                />
              )}
            </Show>
          )}
        </Show>
      </Suspense>
    </>
  );
}
