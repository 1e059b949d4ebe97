import { Show, createSignal } from "solid-js";
import { act } from "../live";
import type { Target } from "../run";
import * as S from "../store";
import { TargetChoice, type Choice } from "./TargetChoice";

/** "Link to a project or metric": sets or clears the running timer's target. */
export function LinkPanel(props: { target: Target | null; disabled: boolean }) {
  const [open, setOpen] = createSignal(false);
  const [choice, setChoice] = createSignal<Choice>({ kind: "none" });
  const chosen = () => {
    const c = choice();
    return c.kind === "metric" ? c.metric : null;
  };
  return (
    <details class="timer-link" open={open()} onToggle={(e) => setOpen(e.currentTarget.open)}>
      <summary>
        {props.target ? "Change what this is linked to" : "Link to a project or metric"}
      </summary>
      <TargetChoice choice={choice()} onChange={setChoice} disabled={props.disabled} />
      <div class="timer-link-actions">
        <button
          type="button"
          class="button primary"
          disabled={props.disabled || !chosen()}
          onClick={() => {
            act(() => S.setTarget(chosen()));
            setOpen(false);
          }}
        >
          Link
        </button>
        <Show when={props.target}>
          <button
            type="button"
            class="button"
            disabled={props.disabled}
            onClick={() => {
              act(() => S.setTarget(null));
              setOpen(false);
            }}
          >
            Unlink
          </button>
        </Show>
      </div>
    </details>
  );
}
