import type { Element, Point } from "../scene/types";
import type { Vec } from "./view";

/**
 * Element geometry in scene coordinates: bounds, outlines, hit tests and where a bound arrow
 * end meets its shape. Rotation is about the element's centre.
 */
export interface Box {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

export const isLinear = (e: Element) => e.type === "arrow" || e.type === "line";
export const hasPoints = (e: Element) => isLinear(e) || e.type === "freedraw";

export function centre(e: Element): Vec {
  return { x: e.x + e.width / 2, y: e.y + e.height / 2 };
}

export function rotate(p: Vec, c: Vec, angle: number): Vec {
  if (!angle) return p;
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  const dx = p.x - c.x;
  const dy = p.y - c.y;
  return { x: c.x + dx * cos - dy * sin, y: c.y + dx * sin + dy * cos };
}

/** Width and height of a point list, and its offset from the element origin. */
export function pointsBox(points: readonly Point[]): Box {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const [x, y] of points) {
    minX = Math.min(minX, x);
    minY = Math.min(minY, y);
    maxX = Math.max(maxX, x);
    maxY = Math.max(maxY, y);
  }
  return { minX, minY, maxX, maxY };
}

/** The outline of a closed shape as a polygon, rotated into scene coordinates. */
export function outline(e: Element): Vec[] {
  const { x, y, width: w, height: h } = e;
  let pts: Vec[];
  if (e.type === "ellipse") {
    pts = [];
    for (let i = 0; i < 48; i++) {
      const t = (i / 48) * Math.PI * 2;
      pts.push({ x: x + w / 2 + (Math.cos(t) * w) / 2, y: y + h / 2 + (Math.sin(t) * h) / 2 });
    }
  } else if (e.type === "diamond") {
    pts = [
      { x: x + w / 2, y },
      { x: x + w, y: y + h / 2 },
      { x: x + w / 2, y: y + h },
      { x, y: y + h / 2 },
    ];
  } else {
    pts = [
      { x, y },
      { x: x + w, y },
      { x: x + w, y: y + h },
      { x, y: y + h },
    ];
  }
  const c = centre(e);
  return pts.map((p) => rotate(p, c, e.angle));
}

/** Scene positions of a linear element's or a free stroke's points. */
export function absolutePoints(e: Element): Vec[] {
  const c = centre(e);
  return (e.points ?? []).map(([px, py]) => rotate({ x: e.x + px, y: e.y + py }, c, e.angle));
}

export function bounds(e: Element): Box {
  const pts = hasPoints(e)
    ? absolutePoints(e)
    : outline(e.type === "ellipse" ? { ...e, type: "rectangle" } : e);
  const box = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const p of pts) {
    box.minX = Math.min(box.minX, p.x);
    box.minY = Math.min(box.minY, p.y);
    box.maxX = Math.max(box.maxX, p.x);
    box.maxY = Math.max(box.maxY, p.y);
  }
  return box;
}

export function unionBounds(list: readonly Element[]): Box | null {
  if (!list.length) return null;
  const box = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const e of list) {
    const b = bounds(e);
    box.minX = Math.min(box.minX, b.minX);
    box.minY = Math.min(box.minY, b.minY);
    box.maxX = Math.max(box.maxX, b.maxX);
    box.maxY = Math.max(box.maxY, b.maxY);
  }
  return box;
}

function distanceToSegment(p: Vec, a: Vec, b: Vec): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const len = dx * dx + dy * dy;
  const t = len ? Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / len)) : 0;
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

function insidePolygon(p: Vec, poly: readonly Vec[]): boolean {
  let inside = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const a = poly[i]!;
    const b = poly[j]!;
    if (a.y > p.y !== b.y > p.y && p.x < ((b.x - a.x) * (p.y - a.y)) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

function nearPolyline(p: Vec, pts: readonly Vec[], tolerance: number, closed: boolean): boolean {
  if (pts.length === 1) return Math.hypot(p.x - pts[0]!.x, p.y - pts[0]!.y) <= tolerance;
  for (let i = 1; i < pts.length; i++) {
    if (distanceToSegment(p, pts[i - 1]!, pts[i]!) <= tolerance) return true;
  }
  return closed && distanceToSegment(p, pts.at(-1)!, pts[0]!) <= tolerance;
}

/** Whether a scene point hits the element: its outline, or anywhere inside when it is filled. */
export function hits(e: Element, p: Vec, tolerance: number): boolean {
  if (hasPoints(e)) return nearPolyline(p, absolutePoints(e), tolerance + e.strokeWidth, false);
  const poly = outline(e);
  const solid = e.type === "text" || e.type === "image" || e.backgroundColor !== "transparent";
  if (solid && insidePolygon(p, poly)) return true;
  return nearPolyline(p, poly, tolerance + e.strokeWidth, true);
}

/** Whether the point is inside the shape's outline (arrows bind to shapes they are dropped in). */
export function inside(e: Element, p: Vec): boolean {
  return !hasPoints(e) && insidePolygon(p, outline(e));
}

/**
 * Where an arrow bound to `shape` ends: on the segment from `from` towards the aimed point of
 * the shape (its fixed point, the centre by default), where it crosses the outline, moved back
 * by `gap`.
 */
export function boundEnd(
  shape: Element,
  from: Vec,
  fixedPoint: [number, number],
  gap: number,
): Vec {
  const aim = rotate(
    { x: shape.x + shape.width * fixedPoint[0], y: shape.y + shape.height * fixedPoint[1] },
    centre(shape),
    shape.angle,
  );
  const poly = outline(shape);
  let best: { t: number; p: Vec } | null = null;
  for (let i = 0; i < poly.length; i++) {
    const hit = segmentIntersection(from, aim, poly[i]!, poly[(i + 1) % poly.length]!);
    if (hit && (!best || hit.t < best.t)) best = hit;
  }
  const edge = best?.p ?? aim;
  const dx = from.x - edge.x;
  const dy = from.y - edge.y;
  const len = Math.hypot(dx, dy);
  if (!len) return edge;
  const back = Math.min(gap, len);
  return { x: edge.x + (dx / len) * back, y: edge.y + (dy / len) * back };
}

function segmentIntersection(a: Vec, b: Vec, c: Vec, d: Vec): { t: number; p: Vec } | null {
  const r = { x: b.x - a.x, y: b.y - a.y };
  const s = { x: d.x - c.x, y: d.y - c.y };
  const den = r.x * s.y - r.y * s.x;
  if (Math.abs(den) < 1e-9) return null;
  const t = ((c.x - a.x) * s.y - (c.y - a.y) * s.x) / den;
  const u = ((c.x - a.x) * r.y - (c.y - a.y) * r.x) / den;
  if (t < 0 || t > 1 || u < 0 || u > 1) return null;
  return { t, p: { x: a.x + t * r.x, y: a.y + t * r.y } };
}

/** A linear element's points re-based so that the first point is at 0,0, with size set. */
export function withPoints(e: Element, absolute: readonly Vec[]): Partial<Element> {
  const first = absolute[0]!;
  const points: Point[] = absolute.map((p) => [p.x - first.x, p.y - first.y]);
  const box = pointsBox(points);
  return {
    x: first.x,
    y: first.y,
    angle: 0,
    points,
    width: box.maxX - box.minX,
    height: box.maxY - box.minY,
  };
}

/**
 * The points of an elbow arrow between two ends: horizontal first when the ends are further
 * apart across than down, with the bend half-way, so every segment is horizontal or vertical.
 */
export function elbowPoints(start: Vec, end: Vec): Vec[] {
  const dx = end.x - start.x;
  const dy = end.y - start.y;
  if (Math.abs(dx) < 1 || Math.abs(dy) < 1) return [start, end];
  if (Math.abs(dx) >= Math.abs(dy)) {
    const mid = start.x + dx / 2;
    return [start, { x: mid, y: start.y }, { x: mid, y: end.y }, end];
  }
  const mid = start.y + dy / 2;
  return [start, { x: start.x, y: mid }, { x: end.x, y: mid }, end];
}
