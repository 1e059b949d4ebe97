import { Show } from "solid-js";
import type { ActiveNote } from "./activeNote";
import { singleLine } from "../editor/singleLine";
import { ChipField } from "./ChipField";

/** The Note tab: the focused note's title, tags and aliases, all editable. */
export function NoteTab(props: { note: ActiveNote }) {
  return (
    <div class="pane-note">
      <label class="pane-field">
        <span class="pane-field-label">Title</span>
        <textarea
          class="pane-title"
          rows={1}
          aria-label="Note title"
          placeholder="Untitled"
          value={props.note.title()}
          aria-invalid={props.note.titleError() ? "true" : undefined}
          onInput={(e) => props.note.setTitle(singleLine(e.currentTarget))}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              props.note.focusEditor();
            }
          }}
        />
      </label>
      <Show when={props.note.titleError()}>
        <p class="field-error" role="alert">
          {props.note.titleError()}
        </p>
      </Show>
      <div class="pane-field">
        <span class="pane-field-label">Tags</span>
        <ChipField kind="tag" note={props.note} />
      </div>
      <div class="pane-field">
        <span class="pane-field-label">Aliases</span>
        <ChipField kind="alias" note={props.note} />
      </div>
    </div>
  );
}
