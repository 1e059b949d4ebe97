/**
 * The size an SVG is rasterised at: a missing width or height comes from the view box (else
 * 50), a missing view box is made from them, and the picture is drawn at twice its natural
 * size, reduced so that its longer side is at most 2,048 pixels. With no size at all the
 * natural size is 300 by 150.
 */
export interface SvgSize {
  width: number;
  height: number;
  viewBox: string;
  drawWidth: number;
  drawHeight: number;
}

const MAX_SIDE = 2048;

function length(v: string | null): number | undefined {
  if (!v) return undefined;
  const m = /^\s*([0-9]*\.?[0-9]+)(px)?\s*$/.exec(v);
  if (!m) return undefined;
  const n = Number(m[1]);
  return n > 0 && Number.isFinite(n) ? n : undefined;
}

export function svgSize(attrs: {
  width: string | null;
  height: string | null;
  viewBox: string | null;
}): SvgSize {
  const vb = attrs.viewBox
    ?.trim()
    .split(/[\s,]+/)
    .map(Number);
  const box =
    vb && vb.length === 4 && vb.every(Number.isFinite) && vb[2]! > 0 && vb[3]! > 0 ? vb : null;
  let width = length(attrs.width);
  let height = length(attrs.height);
  if (width === undefined && height === undefined && !box) {
    width = 300;
    height = 150;
  }
  width ??= box ? box[2]! : 50;
  height ??= box ? box[3]! : 50;
  const viewBox = box ? box.join(" ") : `0 0 ${width} ${height}`;
  let drawWidth = width * 2;
  let drawHeight = height * 2;
  const longer = Math.max(drawWidth, drawHeight);
  if (longer > MAX_SIDE) {
    drawWidth = (drawWidth * MAX_SIDE) / longer;
    drawHeight = (drawHeight * MAX_SIDE) / longer;
  }
  return {
    width,
    height,
    viewBox,
    drawWidth: Math.round(drawWidth),
    drawHeight: Math.round(drawHeight),
  };
}

/** Image names: "image", "screenshot" or no name get "Diagram image" and the local time. */
export function imageName(name: string | undefined, mimeType: string, now = new Date()): string {
  const ext =
    mimeType === "image/jpeg" ? "jpg" : (mimeType.split("/")[1] ?? "png").replace("svg+xml", "png");
  const stem = (name ?? "")
    .replace(/\.[^.]*$/, "")
    .trim()
    .toLowerCase();
  if (stem && stem !== "image" && stem !== "unnamed" && stem !== "screenshot") {
    return mimeType === "image/svg+xml" || name?.toLowerCase().endsWith(".svg")
      ? name!.replace(/\.svg$/i, ".png")
      : name!;
  }
  const p = (n: number) => String(n).padStart(2, "0");
  const stamp = `${now.getFullYear()}-${p(now.getMonth() + 1)}-${p(now.getDate())} ${p(now.getHours())}.${p(now.getMinutes())}.${p(now.getSeconds())}`;
  return `Diagram image ${stamp}.${ext}`;
}
