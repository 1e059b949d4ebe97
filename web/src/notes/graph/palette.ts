import type { Palette } from "./engine";

/**
 * The graph's five colours from the page's theme, read on the graph's element: accent, mid (a
 * neutral between text and background, --graph-mid), ink, muted and surface.
 */
export function readPalette(element: Element): Palette {
  const style = getComputedStyle(element);
  const v = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback;
  return [
    v("--accent", "#5b5bd6"),
    v("--graph-mid", "#9a9aa6"),
    v("--text", "#18181b"),
    v("--muted", "#60606b"),
    v("--surface", "#f5f5f6"),
  ];
}
