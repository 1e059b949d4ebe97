import { createSignal } from "solid-js";

/** The explorer's resizable edge: drag, arrow keys (16 px), Home and End, double-click resets. */

export const TREE_WIDTH_MIN = 200;
export const TREE_WIDTH_MAX = 480;
export const TREE_WIDTH_DEFAULT = 260;

export function clampTreeWidth(w: number): number {
  return Math.round(Math.min(TREE_WIDTH_MAX, Math.max(TREE_WIDTH_MIN, w)));
}

export function ExplorerEdge(props: {
  width: number;
  onPreview: (w: number | undefined) => void;
  onCommit: (w: number) => void;
}) {
  const [dragging, setDragging] = createSignal(false);
  let startX = 0;
  let startW = 0;
  const commit = (w: number) => {
    props.onPreview(undefined);
    props.onCommit(clampTreeWidth(w));
  };
  return (
    <div
      class="explorer-edge"
      classList={{ dragging: dragging() }}
      role="separator"
      aria-orientation="vertical"
      aria-label="Explorer width"
      aria-valuemin={TREE_WIDTH_MIN}
      aria-valuemax={TREE_WIDTH_MAX}
      aria-valuenow={props.width}
      tabindex="0"
      onPointerDown={(e) => {
        startX = e.clientX;
        startW = props.width;
        setDragging(true);
        e.currentTarget.setPointerCapture(e.pointerId);
      }}
      onPointerMove={(e) => {
        if (dragging()) props.onPreview(clampTreeWidth(startW + e.clientX - startX));
      }}
      onPointerUp={(e) => {
        if (!dragging()) return;
        setDragging(false);
        commit(startW + e.clientX - startX);
      }}
      onDblClick={() => commit(TREE_WIDTH_DEFAULT)}
      onKeyDown={(e) => {
        const next =
          e.key === "ArrowLeft"
            ? props.width - 16
            : e.key === "ArrowRight"
              ? props.width + 16
              : e.key === "Home"
                ? TREE_WIDTH_MIN
                : e.key === "End"
                  ? TREE_WIDTH_MAX
                  : undefined;
        if (next === undefined) return;
        e.preventDefault();
        commit(next);
      }}
    />
  );
}
