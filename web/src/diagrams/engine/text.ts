import type { Element, FontFamily } from "../scene/types";

/** Fonts of the three families and text measurement. */
export const FONT_STACKS: Record<FontFamily, string> = {
  1: '"Kalam", "Segoe Print", cursive',
  2: 'system-ui, -apple-system, "Segoe UI", Roboto, sans-serif',
  3: '"Cascadia Code", ui-monospace, monospace',
};

export const fontOf = (e: Pick<Element, "fontSize" | "fontFamily">) =>
  `${e.fontSize ?? 20}px ${FONT_STACKS[e.fontFamily ?? 1]}`;

let measurer: CanvasRenderingContext2D | null | undefined;

/** The size of a text at its font, from a canvas when there is one, else an estimate. */
export function measureText(
  text: string,
  e: Pick<Element, "fontSize" | "fontFamily" | "lineHeight">,
) {
  const size = e.fontSize ?? 20;
  const lines = text.split("\n");
  const height = lines.length * size * (e.lineHeight ?? 1.25);
  if (measurer === undefined) {
    measurer =
      typeof document !== "undefined" ? document.createElement("canvas").getContext("2d") : null;
  }
  let width = 0;
  for (const line of lines) {
    if (measurer) {
      measurer.font = fontOf(e);
      width = Math.max(width, measurer.measureText(line).width);
    } else {
      width = Math.max(width, line.length * size * 0.6);
    }
  }
  return { width: Math.ceil(width) + 2, height };
}
