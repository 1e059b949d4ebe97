import { createSignal } from "solid-js";
import { PANE_WIDTH_MIN, paneWidthMax, widthForKey } from "./paneState";
import { sidePane } from "./sidePaneStore";

/**
 * The side pane's left edge: dragging resizes (stored when the drag ends); Left widens and
 * Right narrows by 16 pixels, Home and End jump to the limits.
 */
export function PaneEdge(props: { onPreview: (width: number | undefined) => void }) {
  const [dragging, setDragging] = createSignal(false);
  let startX = 0;
  let startW = 0;
  const dragged = (x: number) => startW - (x - startX);
  return (
    <div
      class="side-pane-edge"
      classList={{ dragging: dragging() }}
      role="separator"
      aria-orientation="vertical"
      aria-label="Side pane width"
      aria-valuemin={Math.min(PANE_WIDTH_MIN, paneWidthMax(sidePane.windowWidth()))}
      aria-valuemax={paneWidthMax(sidePane.windowWidth())}
      aria-valuenow={sidePane.width()}
      tabindex="0"
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        startX = e.clientX;
        startW = sidePane.width();
        setDragging(true);
        e.currentTarget.setPointerCapture(e.pointerId);
      }}
      onPointerMove={(e) => {
        if (dragging()) props.onPreview(dragged(e.clientX));
      }}
      onPointerUp={(e) => {
        if (!dragging()) return;
        setDragging(false);
        props.onPreview(undefined);
        sidePane.setWidth(dragged(e.clientX));
      }}
      onPointerCancel={() => {
        setDragging(false);
        props.onPreview(undefined);
      }}
      onKeyDown={(e) => {
        const next = widthForKey(e.key, sidePane.width(), sidePane.windowWidth());
        if (next === undefined) return;
        e.preventDefault();
        sidePane.setWidth(next);
      }}
    />
  );
}
