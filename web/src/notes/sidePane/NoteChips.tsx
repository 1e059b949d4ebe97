import { For, Show } from "solid-js";
import { chipColors } from "./chipColors";
import type { ChipKind } from "./chipRules";

/**
 * A note's tag or alias chips. Tags take their colour as background with readable text. With
 * `onRemove` each chip has a remove button; with `onPick` the chips are buttons that lead to
 * where they are edited.
 */
export function NoteChips(props: {
  kind: ChipKind;
  chips: readonly string[];
  color?: (name: string) => string | null | undefined;
  onRemove?: (index: number) => void;
  onPick?: () => void;
  disabled?: boolean;
}) {
  const label = () => (props.kind === "tag" ? "Tags" : "Aliases");
  const style = (name: string) => {
    const c = props.kind === "tag" ? chipColors(props.color?.(name)) : undefined;
    return c ? { "background-color": c.bg, color: c.fg, "border-color": c.bg } : undefined;
  };
  const text = (name: string) => (props.kind === "tag" ? `#${name}` : name);
  return (
    <ul class="note-chips" classList={{ [`note-${props.kind}s`]: true }} aria-label={label()}>
      <For each={props.chips}>
        {(name, i) => (
          <li
            class="note-chip"
            classList={{
              "note-tag": props.kind === "tag",
              "note-alias": props.kind === "alias",
              colored: style(name) !== undefined,
            }}
            style={style(name)}
          >
            <Show when={props.onPick} fallback={<span class="note-chip-text">{text(name)}</span>}>
              <button
                type="button"
                class="note-chip-text"
                title={props.kind === "tag" ? "Edit tags" : "Edit aliases"}
                onClick={() => props.onPick?.()}
              >
                {text(name)}
              </button>
            </Show>
            <Show when={props.onRemove}>
              <button
                type="button"
                class="note-chip-remove"
                aria-label={props.kind === "tag" ? "Remove tag" : "Remove alias"}
                title={props.kind === "tag" ? `Remove tag “${name}”` : `Remove alias “${name}”`}
                disabled={props.disabled}
                onClick={() => props.onRemove?.(i())}
              >
                ×
              </button>
            </Show>
          </li>
        )}
      </For>
    </ul>
  );
}
