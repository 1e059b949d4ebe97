import { A } from "@solidjs/router";
import { Show } from "solid-js";
import { NavIcon } from "../ui/Icon";
import { newGoalLink } from "./amounts";

/**
 * The shared set-goal button: "View" linking to the existing goal, else a link to the new-goal
 * form with the prefill, labelled "Set Goal" (or the caller's label; an empty label shows only
 * the goals icon).
 */
export function SetGoalButton(props: {
  prefill: Parameters<typeof newGoalLink>[0];
  goal?: { id: string } | null;
  label?: string;
  /** The link's text when the goal exists (default "View"). */
  viewLabel?: string;
}) {
  const label = () => props.label ?? "Set Goal";
  return (
    <Show
      when={props.goal}
      fallback={
        <A
          class="button"
          href={newGoalLink(props.prefill)}
          aria-label={label() === "" ? "Set Goal" : undefined}
        >
          <NavIcon name="goals" size={16} />
          <Show when={label() !== ""}>
            <span>{label()}</span>
          </Show>
        </A>
      }
    >
      {(g) => (
        <A class="button" href={`/goals/${g().id}`}>
          {props.viewLabel ?? "View"}
        </A>
      )}
    </Show>
  );
}
