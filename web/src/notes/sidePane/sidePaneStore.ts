import { createSignal } from "solid-js";
import { readJson, writeJson } from "../../lib/core/storage";
import {
  clampPaneWidth,
  readPaneState,
  readPaneWidth,
  togglePane,
  type PaneState,
  type PaneTab,
} from "./paneState";

/**
 * The side pane of the notes workspace for this page: open or closed, its tab and its width,
 * kept on this device and followed across browser tabs. Commands and components share it.
 */

export const PANE_STATE_KEY = "notes-right-pane";
export const PANE_WIDTH_KEY = "notes-right-pane-width";

const [state, setState] = createSignal<PaneState>(readPaneState(readJson(PANE_STATE_KEY, null)));
const [storedWidth, setStoredWidth] = createSignal(readPaneWidth(readJson(PANE_WIDTH_KEY, null)));
const [windowWidth, setWindowWidth] = createSignal(
  typeof window === "undefined" ? 1280 : window.innerWidth,
);
/** A chip field asked to take focus once it is shown. */
const [focusRequest, setFocusRequest] = createSignal<"tags" | "aliases" | undefined>();

if (typeof window !== "undefined") {
  window.addEventListener("resize", () => setWindowWidth(window.innerWidth));
  window.addEventListener("storage", (e) => {
    if (e.key === PANE_STATE_KEY || e.key === null)
      setState(readPaneState(readJson(PANE_STATE_KEY, null)));
    if (e.key === PANE_WIDTH_KEY || e.key === null)
      setStoredWidth(readPaneWidth(readJson(PANE_WIDTH_KEY, null)));
  });
}

function put(next: PaneState): void {
  setState(next);
  writeJson(PANE_STATE_KEY, next);
}

export const sidePane = {
  state,
  windowWidth,
  /** The stored width, fitted to the window. */
  width: () => clampPaneWidth(storedWidth(), windowWidth()),
  focusRequest,

  toggle(tab?: PaneTab): void {
    put(togglePane(state(), tab));
  },
  /** Opens the pane on a tab (a tab picked in the pane itself never closes it). */
  show(tab: PaneTab): void {
    put({ open: true, tab });
  },
  /** Opens the Note tab and moves focus into the tag or alias field. */
  editChips(field: "tags" | "aliases"): void {
    put({ open: true, tab: "note" });
    setFocusRequest(undefined);
    setFocusRequest(field);
  },
  focusTaken(): void {
    setFocusRequest(undefined);
  },
  setWidth(width: number): void {
    const w = clampPaneWidth(width, windowWidth());
    setStoredWidth(w);
    writeJson(PANE_WIDTH_KEY, w);
  },
};
