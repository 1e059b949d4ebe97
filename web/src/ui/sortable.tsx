import Sortable from "sortablejs";
import { onCleanup, onMount } from "solid-js";

export { moved } from "./moved";

/**
 * Drag-sorting of a rendered list with SortableJS: the dragged element is put back where it
 * was and the caller reorders its data, so the DOM and the rendered list never disagree.
 */
export function useSortableList(
  list: () => HTMLElement | undefined,
  enabled: () => boolean,
  onMove: (from: number, to: number) => void,
): void {
  let sortable: Sortable | undefined;
  onMount(() => {
    const el = list();
    if (!el) return;
    sortable = Sortable.create(el, {
      animation: 150,
      forceFallback: true,
      fallbackTolerance: 3,
      handle: "[data-drag-handle]",
      onEnd: (e) => {
        const from = e.oldIndex ?? 0;
        const to = e.newIndex ?? 0;
        if (from === to) return;
        el.insertBefore(e.item, el.children[from > to ? from + 1 : from] ?? null);
        if (enabled()) onMove(from, to);
      },
    });
  });
  onCleanup(() => sortable?.destroy());
}

/** Keyboard reordering beside the drag handle: "Move up" and "Move down". */
export function MoveButtons(props: {
  name: string;
  index: number;
  count: number;
  move: (from: number, to: number) => void;
}) {
  return (
    <div class="move-buttons">
      <button
        type="button"
        class="icon-button"
        aria-label={`Move ${props.name} up`}
        disabled={props.index === 0}
        onClick={() => props.move(props.index, props.index - 1)}
      >
        ↑
      </button>
      <button
        type="button"
        class="icon-button"
        aria-label={`Move ${props.name} down`}
        disabled={props.index === props.count - 1}
        onClick={() => props.move(props.index, props.index + 1)}
      >
        ↓
      </button>
    </div>
  );
}
