import rough from "roughjs";
import type { Options, PathInfo } from "roughjs/bin/core";
import { getStroke } from "perfect-freehand";
import type { Element } from "../scene/types";

/**
 * The hand-drawn look of an element as SVG path data in the element's own frame (shapes with
 * their top-left corner at 0,0; lines and strokes relative to their first point). Strokes come
 * from roughjs seeded by the element's `seed`, so the same element always gives the same paths;
 * free strokes come from perfect-freehand. Paths are cached per id and `version`.
 */
export interface ShapePath {
  d: string;
  stroke?: string;
  strokeWidth?: number;
  fill?: string;
  dash?: number[];
}

const generator = rough.generator();
const cache = new Map<string, { version: number; seed: number; paths: ShapePath[] }>();

function options(e: Element): Options {
  const dash =
    e.strokeStyle === "dashed"
      ? [8, 8 + e.strokeWidth]
      : e.strokeStyle === "dotted"
        ? [1.5, 6 + e.strokeWidth]
        : undefined;
  return {
    seed: (e.seed % 2147483646) + 1,
    roughness: e.roughness === 0 ? 0 : e.roughness === 1 ? 1 : 2,
    bowing: e.roughness === 0 ? 0 : 1,
    stroke: e.strokeColor,
    strokeWidth: e.strokeWidth,
    fill: e.backgroundColor === "transparent" ? undefined : e.backgroundColor,
    fillStyle: e.fillStyle === "cross-hatch" ? "cross-hatch" : e.fillStyle,
    fillWeight: e.strokeWidth / 2,
    hachureGap: e.strokeWidth * 4,
    strokeLineDash: dash,
    disableMultiStroke: e.strokeStyle !== "solid",
    preserveVertices: e.roughness === 0,
  };
}

function roundedRect(w: number, h: number): string {
  const r = Math.min(Math.abs(w), Math.abs(h)) * 0.25;
  const rw = Math.sign(w) * r;
  const rh = Math.sign(h) * r;
  return `M ${rw} 0 L ${w - rw} 0 Q ${w} 0 ${w} ${rh} L ${w} ${h - rh} Q ${w} ${h} ${w - rw} ${h} L ${rw} ${h} Q 0 ${h} 0 ${h - rh} L 0 ${rh} Q 0 0 ${rw} 0`;
}

function fromRough(list: PathInfo[], dash: number[] | undefined): ShapePath[] {
  return list.map((p) => ({
    d: p.d,
    stroke: p.stroke === "none" ? undefined : p.stroke,
    strokeWidth: p.strokeWidth,
    fill: p.fill && p.fill !== "none" ? p.fill : undefined,
    dash: p.fill && p.fill !== "none" ? undefined : dash,
  }));
}

function arrowheadPaths(e: Element, o: Options): PathInfo[] {
  const pts = e.points ?? [];
  const out: PathInfo[] = [];
  const heads: [typeof e.endArrowhead, number, number][] = [
    [e.endArrowhead, pts.length - 1, pts.length - 2],
    [e.startArrowhead, 0, 1],
  ];
  for (const [head, tip, before] of heads) {
    if (!head || pts.length < 2) continue;
    const [tx, ty] = pts[tip]!;
    const [bx, by] = pts[before]!;
    const angle = Math.atan2(ty - by, tx - bx);
    const size = Math.max(10, e.strokeWidth * 5);
    const wing = (a: number): [number, number] => [
      tx - size * Math.cos(angle + a),
      ty - size * Math.sin(angle + a),
    ];
    const flat = { ...o, fill: undefined };
    if (head === "bar") {
      const a = wing(Math.PI / 2);
      const b = wing(-Math.PI / 2);
      out.push(...generator.toPaths(generator.line(a[0], a[1], b[0], b[1], flat)));
    } else if (head.startsWith("circle")) {
      const fill = head === "circle" ? e.strokeColor : undefined;
      out.push(
        ...generator.toPaths(
          generator.circle(
            tx - (size / 2) * Math.cos(angle),
            ty - (size / 2) * Math.sin(angle),
            size,
            {
              ...o,
              fill,
              fillStyle: "solid",
            },
          ),
        ),
      );
    } else if (head.startsWith("triangle") || head.startsWith("diamond")) {
      const fill = head.endsWith("_outline") ? undefined : e.strokeColor;
      const a = wing(Math.PI / 7);
      const b = wing(-Math.PI / 7);
      const polygon: [number, number][] = head.startsWith("diamond")
        ? [
            [tx, ty],
            a,
            [tx - 2 * size * Math.cos(angle) * 0.9, ty - 2 * size * Math.sin(angle) * 0.9],
            b,
          ]
        : [[tx, ty], a, b];
      out.push(
        ...generator.toPaths(generator.polygon(polygon, { ...o, fill, fillStyle: "solid" })),
      );
    } else {
      const a = wing(Math.PI / 7);
      const b = wing(-Math.PI / 7);
      out.push(...generator.toPaths(generator.linearPath([a, [tx, ty], b], flat)));
    }
  }
  return out;
}

function freedrawPath(e: Element): ShapePath[] {
  const pts = e.points ?? [];
  const input = pts.map(([x, y], i) => [x, y, e.pressures?.[i] ?? 0.5]);
  const outlinePts = getStroke(input, {
    size: e.strokeWidth * 4.25,
    thinning: e.strokeOptions?.variability === "constant" ? 0 : 0.6,
    smoothing: 0.5,
    streamline: e.strokeOptions?.streamline ?? 0.5,
    simulatePressure: e.simulatePressure ?? true,
    last: true,
  });
  if (!outlinePts.length) return [];
  let d = `M ${outlinePts[0]![0]} ${outlinePts[0]![1]}`;
  for (let i = 1; i < outlinePts.length; i++) d += ` L ${outlinePts[i]![0]} ${outlinePts[i]![1]}`;
  return [{ d: `${d} Z`, fill: e.strokeColor }];
}

function compute(e: Element): ShapePath[] {
  const o = options(e);
  const dash = o.strokeLineDash;
  const w = e.width;
  const h = e.height;
  switch (e.type) {
    case "rectangle":
      return fromRough(
        generator.toPaths(
          e.roundness ? generator.path(roundedRect(w, h), o) : generator.rectangle(0, 0, w, h, o),
        ),
        dash,
      );
    case "diamond":
      return fromRough(
        generator.toPaths(
          generator.polygon(
            [
              [w / 2, 0],
              [w, h / 2],
              [w / 2, h],
              [0, h / 2],
            ],
            o,
          ),
        ),
        dash,
      );
    case "ellipse":
      return fromRough(generator.toPaths(generator.ellipse(w / 2, h / 2, w, h, o)), dash);
    case "line":
    case "arrow": {
      const pts = (e.points ?? []).map(([x, y]) => [x, y] as [number, number]);
      const curved = !!e.roundness && !e.elbowed && pts.length > 2;
      const body = curved
        ? generator.curve(pts, { ...o, fill: undefined })
        : generator.linearPath(pts, { ...o, fill: undefined });
      const paths = generator.toPaths(body);
      if (e.type === "arrow")
        return [...fromRough(paths, dash), ...fromRough(arrowheadPaths(e, o), undefined)];
      return fromRough(paths, dash);
    }
    case "freedraw":
      return freedrawPath(e);
    default:
      return [];
  }
}

export function shapePaths(e: Element): ShapePath[] {
  const hit = cache.get(e.id);
  if (hit && hit.version === e.version && hit.seed === e.seed) return hit.paths;
  const paths = compute(e);
  cache.set(e.id, { version: e.version, seed: e.seed, paths });
  if (cache.size > 50_000) cache.clear();
  return paths;
}

/** Paths computed afresh, never cached (exports and tests). */
export const freshShapePaths = compute;
