/**
 * The side pane's state as a value: whether it is open, which tab it shows, and its width. Pure
 * functions only; the store that keeps and stores them is sidePaneStore.ts.
 */

export const PANE_TABS = ["note", "outline", "backlinks", "links"] as const;
export type PaneTab = (typeof PANE_TABS)[number];

export interface PaneState {
  open: boolean;
  tab: PaneTab;
}

export const PANE_DEFAULT: PaneState = { open: false, tab: "outline" };

export const PANE_WIDTH_MIN = 260;
export const PANE_WIDTH_MAX = 640;
export const PANE_WIDTH_DEFAULT = 320;
/** The pane never takes more than this share of the window. */
export const PANE_WINDOW_SHARE = 0.6;
export const PANE_WIDTH_STEP = 16;

export const PANE_TAB_LABELS: Record<PaneTab, string> = {
  note: "Note",
  outline: "Outline",
  backlinks: "Backlinks",
  links: "Outgoing",
};

/** A stored state: anything unreadable gives the default; an old "properties" tab is "note". */
export function readPaneState(stored: unknown): PaneState {
  if (!stored || typeof stored !== "object") return { ...PANE_DEFAULT };
  const s = stored as { open?: unknown; tab?: unknown };
  const tab = s.tab === "properties" ? "note" : s.tab;
  return {
    open: typeof s.open === "boolean" ? s.open : PANE_DEFAULT.open,
    tab: PANE_TABS.includes(tab as PaneTab) ? (tab as PaneTab) : PANE_DEFAULT.tab,
  };
}

/** The pane command: without a tab it opens or closes; with the tab that is shown it closes. */
export function togglePane(state: PaneState, tab?: PaneTab): PaneState {
  if (tab === undefined) return { ...state, open: !state.open };
  if (state.open && state.tab === tab) return { ...state, open: false };
  return { open: true, tab };
}

/** The widest the pane may be in a window this wide. */
export function paneWidthMax(windowWidth: number): number {
  const share = Math.floor(windowWidth * PANE_WINDOW_SHARE);
  return Number.isFinite(share) ? Math.min(PANE_WIDTH_MAX, share) : PANE_WIDTH_MAX;
}

/**
 * A width between 260 and 640 pixels and at most 60% of the window. In a window too narrow for
 * both, the share wins, so the note keeps 40% of the window.
 */
export function clampPaneWidth(width: number, windowWidth: number): number {
  const max = paneWidthMax(windowWidth);
  const w = Number.isFinite(width) ? width : PANE_WIDTH_DEFAULT;
  return Math.round(Math.min(max, Math.max(Math.min(PANE_WIDTH_MIN, max), w)));
}

/** A stored width, or the default when it is not a number. */
export function readPaneWidth(stored: unknown): number {
  return typeof stored === "number" && Number.isFinite(stored) ? stored : PANE_WIDTH_DEFAULT;
}

/** The width after a key on the pane's edge (the pane is on the right, so Left widens). */
export function widthForKey(key: string, width: number, windowWidth: number): number | undefined {
  const next =
    key === "ArrowLeft"
      ? width + PANE_WIDTH_STEP
      : key === "ArrowRight"
        ? width - PANE_WIDTH_STEP
        : key === "Home"
          ? PANE_WIDTH_MIN
          : key === "End"
            ? PANE_WIDTH_MAX
            : undefined;
  return next === undefined ? undefined : clampPaneWidth(next, windowWidth);
}
