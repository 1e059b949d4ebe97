// The graph page's rules that need no DOM: when a new graph resets the view, the hint line,
// the sharing frame's shapes and the accessible list's paging.
import type { GraphView } from "./settings";

export type LayoutName = "spring" | "compact" | "radial" | "ball";

export const layouts: { value: LayoutName; label: string }[] = [
  { value: "spring", label: "Spring (force-directed)" },
  { value: "compact", label: "Compact (hubs weigh more)" },
  { value: "radial", label: "Radial (hubs in the middle)" },
  { value: "ball", label: "Ball (round cloud)" },
];

export const generators = [
  { value: "wiki", label: "Wiki (hub clusters)" },
  { value: "powerlaw", label: "Power law (hubs)" },
  { value: "random", label: "Random (uniform)" },
] as const;

/** The size buttons of the test graph; 0 is the real notes. */
export const testSizes = [0, 10, 100, 250, 500, 1000, 2500, 5000, 10000];
export const TEST_SIZE_STEP = 5000;

/** What a graph is shown with: the test size (0 = the real notes) and the regenerate count. */
export interface GraphSource {
  size: number;
  count: number;
}

export interface SetGraphOptions {
  resetView?: boolean;
  fresh?: number;
  settleMs?: number;
}

/**
 * The options of `setGraph` for the next graph, given what the previous one was shown with
 * (null for the first): a new size or count resets the view, a new count varies the start,
 * and a test graph settles for 400 ms before its first frame unless the count changed.
 */
export function setGraphOptions(prev: GraphSource | null, next: GraphSource): SetGraphOptions {
  const countChanged = prev !== null && prev.count !== next.count;
  const sizeChanged = prev !== null && prev.size !== next.size;
  const options: SetGraphOptions = {};
  if (prev === null || sizeChanged || countChanged) options.resetView = true;
  if (countChanged) options.fresh = next.count;
  if (next.size > 0 && !countChanged) options.settleMs = 400;
  return options;
}

/** The custom amount: a non-negative whole number, else nothing. */
export function parseTestSize(text: string): number | null {
  const t = text.trim();
  if (!/^\d+$/.test(t)) return null;
  const n = Number(t);
  return Number.isSafeInteger(n) ? n : null;
}

export function hintText(building: boolean, view: GraphView): string {
  if (building) return "Building the graph… · Press stop to skip";
  return view === "2d"
    ? "Drag to pan · Scroll to zoom · Drag a node to move it"
    : "Drag to rotate · Right-click drag or Shift-drag to pan · Scroll to zoom · Drag a node to move it";
}

export const imageShapes = [
  { label: "16:9", ratio: 16 / 9 },
  { label: "1.91:1", ratio: 1.91 },
  { label: "4:3", ratio: 4 / 3 },
  { label: "1:1", ratio: 1 },
  { label: "4:5", ratio: 4 / 5 },
  { label: "9:16", ratio: 9 / 16 },
];

export interface FrameRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The largest frame of the shape's ratio centred in the area, kept `margin` px from its edges. */
export function frameRect(width: number, height: number, ratio: number, margin = 24): FrameRect {
  const w = Math.max(1, width - 2 * margin);
  const h = Math.max(1, height - 2 * margin);
  const fw = Math.min(w, h * ratio);
  const fh = fw / ratio;
  return { x: (width - fw) / 2, y: (height - fh) / 2, width: fw, height: fh };
}

export const LIST_PAGE = 200;

export interface ListPaging {
  /** The list's label. */
  label: string;
  /** The text of the button that lists more, or null when every note is listed. */
  more: string | null;
}

/** The accessible list shows `shown` of `total` notes; more come 200 at a time. */
export function listPaging(shown: number, total: number): ListPaging {
  const listed = Math.min(shown, total);
  if (listed >= total) return { label: "Notes in the graph", more: null };
  const rest = total - listed;
  return {
    label: `Notes in the graph, ${listed} of ${total}`,
    more: `Show ${Math.min(LIST_PAGE, rest)} more notes (${rest} not listed)`,
  };
}
