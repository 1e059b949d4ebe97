import type { Element } from "../scene/types";
import { GRID_SIZE, type ViewState } from "../scene/types";
import { absolutePoints, bounds, centre, type Box } from "./geometry";
import { shapePaths } from "./shapes";
import { fontOf } from "./text";

/**
 * Drawing a list of elements on a Canvas 2D context through a view. The caller decides which
 * elements are visible (culling); this only paints. Image pixels come from `images`, keyed by
 * file id; an image without pixels shows a placeholder (crossed out when its file is gone).
 */
export interface ImageSource {
  image?: CanvasImageSource;
  missing?: boolean;
}

export interface RenderOptions {
  view: ViewState;
  width: number;
  height: number;
  background: string | null;
  images: (fileId: string) => ImageSource | undefined;
  /** Elements whose label is drawn by their container's text element. */
  byId?: Map<string, Element>;
  /** Texts being edited are not drawn (the text box shows them). */
  hidden?: ReadonlySet<string>;
}

const path2d = new Map<string, Path2D>();
function pathOf(d: string): Path2D {
  let p = path2d.get(d);
  if (!p) {
    p = new Path2D(d);
    if (path2d.size > 100_000) path2d.clear();
    path2d.set(d, p);
  }
  return p;
}

export function drawGrid(ctx: CanvasRenderingContext2D, o: RenderOptions, color: string): void {
  const step = GRID_SIZE * o.view.zoom;
  if (step < 6) return;
  ctx.save();
  ctx.strokeStyle = color;
  ctx.lineWidth = 1;
  ctx.beginPath();
  const offX = (o.view.scrollX * o.view.zoom) % step;
  const offY = (o.view.scrollY * o.view.zoom) % step;
  for (let x = offX; x < o.width; x += step) {
    ctx.moveTo(Math.round(x) + 0.5, 0);
    ctx.lineTo(Math.round(x) + 0.5, o.height);
  }
  for (let y = offY; y < o.height; y += step) {
    ctx.moveTo(0, Math.round(y) + 0.5);
    ctx.lineTo(o.width, Math.round(y) + 0.5);
  }
  ctx.stroke();
  ctx.restore();
}

export function drawElement(ctx: CanvasRenderingContext2D, e: Element, o: RenderOptions): void {
  if (o.hidden?.has(e.id)) return;
  ctx.save();
  ctx.globalAlpha = (e.opacity / 100) * (e.type === "image" && e.status === "pending" ? 0.4 : 1);
  if (e.type === "text") {
    drawText(ctx, e, o);
  } else if (e.type === "image") {
    drawImage(ctx, e, o);
  } else {
    const linear = e.type === "arrow" || e.type === "line" || e.type === "freedraw";
    if (linear) {
      ctx.translate(e.x, e.y);
    } else {
      const c = centre(e);
      ctx.translate(c.x, c.y);
      ctx.rotate(e.angle);
      ctx.translate(-e.width / 2, -e.height / 2);
    }
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    for (const p of shapePaths(e)) {
      const path = pathOf(p.d);
      if (p.fill) {
        ctx.fillStyle = p.fill;
        ctx.fill(path);
      }
      if (p.stroke) {
        ctx.strokeStyle = p.stroke;
        ctx.lineWidth = p.strokeWidth ?? e.strokeWidth;
        ctx.setLineDash(p.dash ?? []);
        ctx.stroke(path);
      }
    }
  }
  ctx.restore();
}

/** Where a text is drawn: a label sits in its container's middle. */
export function textBox(
  e: Element,
  byId?: Map<string, Element>,
): { x: number; y: number; angle: number } {
  const container = e.containerId ? byId?.get(e.containerId) : undefined;
  if (!container) return { x: e.x, y: e.y, angle: e.angle };
  if (container.type === "arrow" || container.type === "line") {
    const pts = absolutePoints(container);
    const mid = pts[Math.floor((pts.length - 1) / 2)]!;
    const next = pts[Math.min(pts.length - 1, Math.floor((pts.length - 1) / 2) + 1)]!;
    const m = pts.length % 2 === 0 ? { x: (mid.x + next.x) / 2, y: (mid.y + next.y) / 2 } : mid;
    return { x: m.x - e.width / 2, y: m.y - e.height / 2, angle: 0 };
  }
  const c = centre(container);
  return { x: c.x - e.width / 2, y: c.y - e.height / 2, angle: container.angle };
}

function drawText(ctx: CanvasRenderingContext2D, e: Element, o: RenderOptions): void {
  const box = textBox(e, o.byId);
  ctx.translate(box.x + e.width / 2, box.y + e.height / 2);
  ctx.rotate(box.angle);
  ctx.translate(-e.width / 2, -e.height / 2);
  ctx.font = fontOf(e);
  ctx.fillStyle = e.strokeColor;
  ctx.textBaseline = "top";
  const lineHeight = (e.fontSize ?? 20) * (e.lineHeight ?? 1.25);
  const align = e.textAlign ?? "left";
  ctx.textAlign = align;
  const x = align === "center" ? e.width / 2 : align === "right" ? e.width : 0;
  (e.text ?? "").split("\n").forEach((line, i) => {
    ctx.fillText(line, x, i * lineHeight + (lineHeight - (e.fontSize ?? 20)) / 2);
  });
}

function drawImage(ctx: CanvasRenderingContext2D, e: Element, o: RenderOptions): void {
  const c = centre(e);
  ctx.translate(c.x, c.y);
  ctx.rotate(e.angle);
  ctx.scale(e.scale?.[0] ?? 1, e.scale?.[1] ?? 1);
  ctx.translate(-e.width / 2, -e.height / 2);
  const source = e.fileId ? o.images(e.fileId) : undefined;
  if (source?.image) {
    if (e.crop && e.crop.width > 0 && e.crop.height > 0) {
      const c = e.crop;
      ctx.drawImage(source.image, c.x, c.y, c.width, c.height, 0, 0, e.width, e.height);
    } else {
      ctx.drawImage(source.image, 0, 0, e.width, e.height);
    }
    return;
  }
  ctx.fillStyle = "rgba(128,128,128,0.15)";
  ctx.fillRect(0, 0, e.width, e.height);
  ctx.strokeStyle = "rgba(128,128,128,0.8)";
  ctx.lineWidth = 1;
  ctx.strokeRect(0, 0, e.width, e.height);
  if (source?.missing || e.status === "error") {
    ctx.beginPath();
    ctx.moveTo(0, 0);
    ctx.lineTo(e.width, e.height);
    ctx.moveTo(e.width, 0);
    ctx.lineTo(0, e.height);
    ctx.stroke();
  }
}

/** Paints the scene: background, elements in order. */
export function renderScene(
  ctx: CanvasRenderingContext2D,
  elements: readonly Element[],
  o: RenderOptions,
): void {
  ctx.save();
  if (o.background) {
    ctx.fillStyle = o.background;
    ctx.fillRect(0, 0, o.width, o.height);
  } else {
    ctx.clearRect(0, 0, o.width, o.height);
  }
  ctx.scale(o.view.zoom, o.view.zoom);
  ctx.translate(o.view.scrollX, o.view.scrollY);
  for (const e of elements) drawElement(ctx, e, o);
  ctx.restore();
}

/** The view that fits a box into a size with padding, never enlarging. */
export function fitView(
  box: Box,
  width: number,
  height: number,
  padding: number,
  maxZoom = 1,
): ViewState {
  const w = Math.max(1, box.maxX - box.minX);
  const h = Math.max(1, box.maxY - box.minY);
  const zoom = Math.min(maxZoom, (width - padding * 2) / w, (height - padding * 2) / h);
  return {
    zoom,
    scrollX: (width / zoom - w) / 2 - box.minX,
    scrollY: (height / zoom - h) / 2 - box.minY,
    grid: false,
  };
}

export { bounds };
