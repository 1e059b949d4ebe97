/**
 * Colours of tag chips: the tag's colour as background, and black or white text, whichever
 * contrasts more with it (relative luminance as in WCAG 2).
 */

/** "#rgb", "#rrggbb" or "#rrggbbaa" as 0..255 channels; undefined for anything else. */
export function parseHexColor(color: string): [number, number, number] | undefined {
  const m = /^#([0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})$/i.exec(color.trim());
  if (!m) return undefined;
  let hex = m[1];
  if (hex.length === 3) hex = [...hex].map((c) => c + c).join("");
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)) as [number, number, number];
}

function channel(v: number): number {
  const c = v / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

export function luminance([r, g, b]: [number, number, number]): number {
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

export function contrast(a: number, b: number): number {
  return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
}

/** Background and text of a chip, or undefined for a tag without a (readable) colour. */
export function chipColors(
  color: string | null | undefined,
): { bg: string; fg: string } | undefined {
  const rgb = color ? parseHexColor(color) : undefined;
  if (!rgb) return undefined;
  const l = luminance(rgb);
  const bg = `#${rgb.map((v) => v.toString(16).padStart(2, "0")).join("")}`;
  return { bg, fg: contrast(l, 0) >= contrast(l, 1) ? "#000000" : "#ffffff" };
}
