import type { Element } from "../scene/types";
import {
  absolutePoints,
  bounds,
  centre,
  elbowPoints,
  inside,
  unionBounds,
  type Box,
  isLinear,
  rotate,
  withPoints,
} from "../engine/geometry";
import { newElement } from "../engine/elements";
import type { Editor, Tool } from "../engine/state";
import { panBy, toScene, type Vec } from "../engine/view";
import { GRID_SIZE } from "../scene/types";
import { expandGroups, insertCopies } from "./actions";

/**
 * Pointer gestures on the canvas, one at a time: panning, drawing a shape, a line or a free
 * stroke, moving or duplicating the selection, resizing, rotating, dragging a line's end,
 * rubber-band selection and erasing. A gesture is one undo step.
 */
export interface Modifiers {
  shift: boolean;
  alt: boolean;
  mod: boolean;
}

export type Handle = "nw" | "ne" | "sw" | "se" | "rotate" | "start" | "end";

type Gesture =
  | { kind: "pan"; last: Vec }
  | { kind: "create"; id: string; origin: Vec; tool: Tool }
  | { kind: "freedraw"; id: string; origin: Vec }
  | {
      kind: "move";
      origin: Vec;
      applied: Vec;
      ids: Set<string>;
      start: Box | null;
      others: Box[];
    }
  | { kind: "resize"; id: string; handle: Handle; start: Element }
  | { kind: "rotate"; id: string }
  | { kind: "point"; id: string; end: "start" | "end" }
  | { kind: "band"; origin: Vec; now: Vec }
  | { kind: "erase" };

export interface PointerHost {
  editor: Editor;
  /** A drawing gesture ended: the tool goes back to select unless locked. */
  finishedDrawing(id: string): void;
  startText(at: Vec, container?: Element): void;
  pickImage(at: Vec): void;
  redraw(): void;
}

export const HANDLE_SIZE = 9;

/** The selection's handles in scene coordinates (one element selected). */
export function handlesOf(e: Element, zoom: number): Partial<Record<Handle, Vec>> {
  if (isLinear(e)) {
    const pts = absolutePoints(e);
    return { start: pts[0]!, end: pts.at(-1)! };
  }
  const c = centre(e);
  const pad = 4 / zoom;
  const corner = (x: number, y: number) => rotate({ x, y }, c, e.angle);
  return {
    nw: corner(e.x - pad, e.y - pad),
    ne: corner(e.x + e.width + pad, e.y - pad),
    sw: corner(e.x - pad, e.y + e.height + pad),
    se: corner(e.x + e.width + pad, e.y + e.height + pad),
    rotate: corner(e.x + e.width / 2, e.y - 24 / zoom),
  };
}

interface Box4 {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Cropping an image: the picture stays where it is and the handles move the visible window
 * over it, never past the picture's own edges. `crop` is kept in the picture's pixels.
 */
export function cropPatch(
  e: Element,
  natural: { width: number; height: number },
  want: Box4,
): Partial<Element> {
  const c = e.crop ?? { x: 0, y: 0, width: natural.width, height: natural.height };
  const kx = e.width / (c.width || 1);
  const ky = e.height / (c.height || 1);
  const full = {
    x: e.x - c.x * kx,
    y: e.y - c.y * ky,
    width: natural.width * kx,
    height: natural.height * ky,
  };
  const x = Math.max(full.x, want.x);
  const y = Math.max(full.y, want.y);
  const x2 = Math.min(full.x + full.width, want.x + want.width);
  const y2 = Math.min(full.y + full.height, want.y + want.height);
  const width = Math.max(4, x2 - x);
  const height = Math.max(4, y2 - y);
  return {
    x,
    y,
    width,
    height,
    crop: { x: (x - full.x) / kx, y: (y - full.y) / ky, width: width / kx, height: height / ky },
  };
}

/** A red guide of a snap, in scene coordinates. */
export interface Guide {
  from: Vec;
  to: Vec;
}

/**
 * Snaps a moving box's edges and centre to those of other shapes, along each axis on its own,
 * within `threshold`; answers the offset to apply and the guides to draw.
 */
export function snapMove(
  start: Box,
  others: readonly Box[],
  offset: Vec,
  threshold: number,
): { offset: Vec; guides: Guide[] } {
  const moved = {
    minX: start.minX + offset.x,
    maxX: start.maxX + offset.x,
    minY: start.minY + offset.y,
    maxY: start.maxY + offset.y,
  };
  const xs = [moved.minX, (moved.minX + moved.maxX) / 2, moved.maxX];
  const ys = [moved.minY, (moved.minY + moved.maxY) / 2, moved.maxY];
  let bestX: { d: number; at: number; box: Box } | null = null;
  let bestY: { d: number; at: number; box: Box } | null = null;
  for (const o of others) {
    for (const target of [o.minX, (o.minX + o.maxX) / 2, o.maxX]) {
      for (const x of xs) {
        const d = target - x;
        if (Math.abs(d) <= threshold && (!bestX || Math.abs(d) < Math.abs(bestX.d)))
          bestX = { d, at: target, box: o };
      }
    }
    for (const target of [o.minY, (o.minY + o.maxY) / 2, o.maxY]) {
      for (const y of ys) {
        const d = target - y;
        if (Math.abs(d) <= threshold && (!bestY || Math.abs(d) < Math.abs(bestY.d)))
          bestY = { d, at: target, box: o };
      }
    }
  }
  const out = { x: offset.x + (bestX?.d ?? 0), y: offset.y + (bestY?.d ?? 0) };
  const guides: Guide[] = [];
  if (bestX) {
    const y1 = Math.min(moved.minY + (bestY?.d ?? 0), bestX.box.minY);
    const y2 = Math.max(moved.maxY + (bestY?.d ?? 0), bestX.box.maxY);
    guides.push({ from: { x: bestX.at, y: y1 }, to: { x: bestX.at, y: y2 } });
  }
  if (bestY) {
    const x1 = Math.min(moved.minX + (bestX?.d ?? 0), bestY.box.minX);
    const x2 = Math.max(moved.maxX + (bestX?.d ?? 0), bestY.box.maxX);
    guides.push({ from: { x: x1, y: bestY.at }, to: { x: x2, y: bestY.at } });
  }
  return { offset: out, guides };
}

export class PointerGestures {
  gesture: Gesture | null = null;
  guides: Guide[] = [];
  panHeld = false;

  constructor(private host: PointerHost) {}

  private get ed() {
    return this.host.editor;
  }

  private snap(p: Vec): Vec {
    if (!this.ed.view.grid) return p;
    return {
      x: Math.round(p.x / GRID_SIZE) * GRID_SIZE,
      y: Math.round(p.y / GRID_SIZE) * GRID_SIZE,
    };
  }

  /** The shape a line end dropped at `p` binds to (not the line itself). */
  private bindTarget(p: Vec, except: string, m: Modifiers): Element | undefined {
    if (m.mod) return undefined;
    const list = this.ed.inBox({ minX: p.x - 1, minY: p.y - 1, maxX: p.x + 1, maxY: p.y + 1 });
    for (let i = list.length - 1; i >= 0; i--) {
      const e = list[i]!;
      if (e.id === except || isLinear(e) || e.type === "freedraw" || e.type === "text") continue;
      if (inside(e, p)) return e;
    }
    return undefined;
  }

  private handleAt(p: Vec): { id: string; handle: Handle } | undefined {
    if (this.ed.selection.size !== 1) return undefined;
    const id = [...this.ed.selection][0]!;
    const e = this.ed.byId.get(id);
    if (!e || e.locked) return undefined;
    const r = HANDLE_SIZE / this.ed.view.zoom;
    for (const [h, at] of Object.entries(handlesOf(e, this.ed.view.zoom))) {
      if (Math.abs(at.x - p.x) <= r && Math.abs(at.y - p.y) <= r)
        return { id, handle: h as Handle };
    }
    return undefined;
  }

  /** A line being placed point by point. */
  placing: { id: string; tool: Tool } | null = null;

  /** Finishes the line being placed: the floating last point goes, an arrow end binds. */
  finishLine(m: Modifiers = { shift: false, alt: false, mod: false }): void {
    const placing = this.placing;
    if (!placing) return;
    this.placing = null;
    const ed = this.ed;
    try {
      const e = ed.byId.get(placing.id);
      if (!e) return;
      const pts = absolutePoints(e);
      if (pts.length > 2) pts.pop();
      if (pts.length < 2 || Math.hypot(pts[1]!.x - pts[0]!.x, pts[1]!.y - pts[0]!.y) < 2) {
        ed.remove([e.id]);
        return;
      }
      ed.change(e.id, withPoints(e, pts), false);
      if (e.type === "arrow") {
        const target = this.bindTarget(pts.at(-1)!, e.id, m);
        if (target) ed.bind(e.id, "end", target.id);
      }
      ed.selection = new Set([e.id]);
      this.host.finishedDrawing(e.id);
    } finally {
      ed.close();
      ed.emit("view");
    }
  }

  down(screen: Vec, m: Modifiers, button: number, tool: Tool): void {
    const ed = this.ed;
    const p = toScene(screen, ed.view);
    if (this.placing && button === 0) {
      const e = ed.byId.get(this.placing.id);
      if (!e) {
        this.placing = null;
        ed.close();
        return;
      }
      const pts = absolutePoints(e);
      const last = pts.at(-2);
      // A click on the last fixed point finishes; any other click fixes the floating point.
      if (last && Math.hypot(last.x - p.x, last.y - p.y) < 8 / ed.view.zoom)
        return this.finishLine(m);
      const s = this.snap(p);
      pts[pts.length - 1] = s;
      pts.push(s);
      ed.change(e.id, withPoints(e, pts), false);
      return;
    }
    if (button === 1 || this.panHeld || tool === "hand" || (ed.viewMode && tool !== "eraser")) {
      this.gesture = { kind: "pan", last: screen };
      return;
    }
    if (ed.viewMode) return;
    ed.open();
    const s = this.snap(p);
    switch (tool) {
      case "select": {
        const handle = this.handleAt(p);
        if (handle) {
          const e = ed.byId.get(handle.id)!;
          if (handle.handle === "rotate") this.gesture = { kind: "rotate", id: handle.id };
          else if (handle.handle === "start" || handle.handle === "end")
            this.gesture = { kind: "point", id: handle.id, end: handle.handle };
          else
            this.gesture = {
              kind: "resize",
              id: handle.id,
              handle: handle.handle,
              start: { ...e },
            };
          return;
        }
        const hit = ed.hitAt(p, 8 / ed.view.zoom);
        if (hit) {
          const ids = m.mod ? new Set([hit.id]) : expandGroups(ed, [hit.id]);
          if (m.shift) {
            const all = ed.selection.has(hit.id);
            for (const id of ids) all ? ed.selection.delete(id) : ed.selection.add(id);
          } else if (!ed.selection.has(hit.id)) {
            ed.selection = ids;
          }
          let moving = expandGroups(ed, ed.selection);
          if (m.alt) {
            const copies = insertCopies(
              ed,
              ed.live().filter((e) => moving.has(e.id)),
              0,
              0,
            );
            moving = new Set(copies.map((e) => e.id));
          }
          const moved = ed.live().filter((e) => moving.has(e.id));
          this.gesture = {
            kind: "move",
            origin: p,
            applied: { x: 0, y: 0 },
            ids: moving,
            start: unionBounds(moved),
            others: ed.snapping
              ? ed
                  .live()
                  .filter((e) => !moving.has(e.id) && !(e.type === "text" && e.containerId))
                  .map(bounds)
              : [],
          };
        } else {
          if (!m.shift) ed.selection = new Set();
          this.gesture = { kind: "band", origin: p, now: p };
        }
        ed.emit("view");
        return;
      }
      case "rectangle":
      case "diamond":
      case "ellipse":
      case "arrow":
      case "line": {
        const e = newElement(tool, s.x, s.y, ed.style);
        ed.add([e]);
        if (tool === "arrow" || tool === "line") {
          const target = this.bindTarget(p, e.id, m);
          if (target && tool === "arrow") ed.bind(e.id, "start", target.id);
        }
        this.gesture = { kind: "create", id: e.id, origin: s, tool };
        return;
      }
      case "freedraw": {
        const e = newElement("freedraw", p.x, p.y, ed.style);
        ed.add([e]);
        this.gesture = { kind: "freedraw", id: e.id, origin: p };
        return;
      }
      case "text": {
        ed.close();
        const hit = ed.hitAt(p, 4 / ed.view.zoom);
        const container =
          hit &&
          !isLinear(hit) &&
          hit.type !== "text" &&
          hit.type !== "freedraw" &&
          hit.type !== "image"
            ? hit
            : undefined;
        this.host.startText(s, container);
        return;
      }
      case "image":
        ed.close();
        this.host.pickImage(s);
        return;
      case "bucket": {
        // Fills the shape under the pointer with the background colour (the stroke colour when
        // the background is transparent).
        const hit = ed.hitAt(p, 4 / ed.view.zoom);
        if (hit && !hit.locked && hit.type !== "image") {
          const colour =
            ed.style.backgroundColor !== "transparent"
              ? ed.style.backgroundColor
              : ed.style.strokeColor;
          if (hit.type === "text" || isLinear(hit) || hit.type === "freedraw")
            ed.change(hit.id, { strokeColor: colour });
          else ed.change(hit.id, { backgroundColor: colour, fillStyle: ed.style.fillStyle });
        }
        ed.close();
        return;
      }
      case "eraser":
        this.gesture = { kind: "erase" };
        this.erase(p);
        return;
      default:
        ed.close();
    }
  }

  private erase(p: Vec): void {
    const hit = this.ed.hitAt(p, 6 / this.ed.view.zoom);
    if (hit && !hit.locked) this.ed.remove(expandGroups(this.ed, [hit.id]));
  }

  move(screen: Vec, m: Modifiers): void {
    const g = this.gesture;
    const ed = this.ed;
    const p = toScene(screen, ed.view);
    if (!g && this.placing) {
      const e = ed.byId.get(this.placing.id);
      if (!e) return;
      const pts = absolutePoints(e);
      pts[pts.length - 1] = this.snap(p);
      ed.change(e.id, withPoints(e, pts), false);
      return;
    }
    if (!g) return;
    switch (g.kind) {
      case "pan":
        ed.setView(panBy(ed.view, screen.x - g.last.x, screen.y - g.last.y));
        g.last = screen;
        return;
      case "create": {
        const s = this.snap(p);
        const e = ed.byId.get(g.id)!;
        if (g.tool === "arrow" || g.tool === "line") {
          let dx = s.x - g.origin.x;
          let dy = s.y - g.origin.y;
          if (m.shift) {
            const a = Math.round(Math.atan2(dy, dx) / (Math.PI / 12)) * (Math.PI / 12);
            const len = Math.hypot(dx, dy);
            dx = Math.cos(a) * len;
            dy = Math.sin(a) * len;
          }
          const start = absolutePoints(e)[0]!;
          const from = e.startBinding ? start : g.origin;
          const to = { x: g.origin.x + dx, y: g.origin.y + dy };
          ed.change(g.id, withPoints(e, e.elbowed ? elbowPoints(from, to) : [from, to]), false);
          if (e.startBinding) ed.reroute(ed.byId.get(g.id)!);
        } else {
          let w = s.x - g.origin.x;
          let h = s.y - g.origin.y;
          if (m.shift) {
            const side = Math.max(Math.abs(w), Math.abs(h));
            w = Math.sign(w || 1) * side;
            h = Math.sign(h || 1) * side;
          }
          const x0 = m.alt ? g.origin.x - w : Math.min(g.origin.x, g.origin.x + w);
          const y0 = m.alt ? g.origin.y - h : Math.min(g.origin.y, g.origin.y + h);
          const width = m.alt ? Math.abs(w) * 2 : Math.abs(w);
          const height = m.alt ? Math.abs(h) * 2 : Math.abs(h);
          ed.change(g.id, {
            x: m.alt ? g.origin.x - Math.abs(w) : x0,
            y: m.alt ? g.origin.y - Math.abs(h) : y0,
            width,
            height,
          });
        }
        return;
      }
      case "freedraw": {
        const e = ed.byId.get(g.id)!;
        const pts = [...(e.points ?? []), [p.x - e.x, p.y - e.y] as [number, number]];
        const xs = pts.map((q) => q[0]);
        const ys = pts.map((q) => q[1]);
        ed.change(
          g.id,
          {
            points: pts,
            width: Math.max(...xs) - Math.min(...xs),
            height: Math.max(...ys) - Math.min(...ys),
          },
          false,
        );
        return;
      }
      case "move": {
        let want = { x: p.x - g.origin.x, y: p.y - g.origin.y };
        this.guides = [];
        if (g.start && !m.mod && ed.snapping && g.others.length) {
          const snapped = snapMove(g.start, g.others, want, 6 / ed.view.zoom);
          want = snapped.offset;
          this.guides = snapped.guides;
        } else if (ed.view.grid && g.start) {
          want = {
            x: Math.round((g.start.minX + want.x) / GRID_SIZE) * GRID_SIZE - g.start.minX,
            y: Math.round((g.start.minY + want.y) / GRID_SIZE) * GRID_SIZE - g.start.minY,
          };
        }
        const dx = want.x - g.applied.x;
        const dy = want.y - g.applied.y;
        if (!dx && !dy) return;
        g.applied = want;
        ed.moveBy(g.ids, dx, dy);
        return;
      }
      case "resize": {
        const e0 = g.start;
        const c = centre(e0);
        const local = rotate(p, c, -e0.angle);
        let { x, y } = e0;
        let x2 = e0.x + e0.width;
        let y2 = e0.y + e0.height;
        if (g.handle.includes("w")) x = local.x;
        if (g.handle.includes("e")) x2 = local.x;
        if (g.handle.includes("n")) y = local.y;
        if (g.handle.includes("s")) y2 = local.y;
        let width = Math.abs(x2 - x);
        let height = Math.abs(y2 - y);
        if (m.shift && e0.width && e0.height) {
          const ratio = e0.width / e0.height;
          if (width / height > ratio) height = width / ratio;
          else width = height * ratio;
        }
        const patch: Partial<Element> = { x: Math.min(x, x2), y: Math.min(y, y2), width, height };
        const crop = ed.cropping?.id === g.id ? ed.cropping : null;
        if (crop && e0.type === "image") {
          Object.assign(patch, cropPatch(e0, crop.natural, patch as Box4));
        }
        if (e0.type === "text" && e0.height) {
          patch.fontSize = Math.max(4, ((e0.fontSize ?? 20) * height) / e0.height);
        }
        if (e0.points && e0.width && e0.height) {
          patch.points = e0.points.map(([px, py]) => [
            (px * width) / (e0.width || 1),
            (py * height) / (e0.height || 1),
          ]);
        }
        ed.change(g.id, patch);
        return;
      }
      case "rotate": {
        const e = ed.byId.get(g.id)!;
        const c = centre(e);
        let angle = Math.atan2(p.y - c.y, p.x - c.x) + Math.PI / 2;
        if (m.shift) angle = Math.round(angle / (Math.PI / 12)) * (Math.PI / 12);
        angle = ((angle % (2 * Math.PI)) + 2 * Math.PI) % (2 * Math.PI);
        ed.change(g.id, { angle });
        return;
      }
      case "point": {
        const e = ed.byId.get(g.id)!;
        const pts = absolutePoints(e);
        const s = this.snap(p);
        if (g.end === "start") pts[0] = s;
        else pts[pts.length - 1] = s;
        ed.change(g.id, withPoints(e, pts), false);
        return;
      }
      case "band": {
        g.now = p;
        const box = {
          minX: Math.min(g.origin.x, p.x),
          minY: Math.min(g.origin.y, p.y),
          maxX: Math.max(g.origin.x, p.x),
          maxY: Math.max(g.origin.y, p.y),
        };
        const within = ed.inBox(box).filter((e) => {
          const b = bounds(e);
          return (
            b.minX >= box.minX &&
            b.maxX <= box.maxX &&
            b.minY >= box.minY &&
            b.maxY <= box.maxY &&
            !(e.type === "text" && e.containerId)
          );
        });
        ed.selection = expandGroups(
          ed,
          within.map((e) => e.id),
        );
        ed.emit("view");
        return;
      }
      case "erase":
        this.erase(p);
        return;
    }
  }

  up(screen: Vec, m: Modifiers): void {
    const g = this.gesture;
    this.gesture = null;
    this.guides = [];
    if (!g || g.kind === "pan") return;
    const ed = this.ed;
    const p = toScene(screen, ed.view);
    try {
      if (g.kind === "create") {
        const e = ed.byId.get(g.id)!;
        const tiny = isLinear(e) ? Math.hypot(e.width, e.height) < 2 : e.width < 2 && e.height < 2;
        if (tiny && isLinear(e) && !e.elbowed) {
          // A click starts a line placed point by point: each click adds a point, Enter,
          // Escape or a click on the last point finishes it. The batch stays open till then.
          this.placing = { id: g.id, tool: g.tool };
          ed.open();
          ed.emit("view");
          return;
        }
        if (tiny) {
          if (isLinear(e)) {
            const start = absolutePoints(e)[0]!;
            ed.change(g.id, withPoints(e, [start, { x: start.x + 100, y: start.y }]), false);
          } else {
            ed.change(g.id, { width: 100, height: 100 });
          }
        }
        if (g.tool === "arrow") {
          const target = this.bindTarget(p, g.id, m);
          if (target && target.id !== ed.byId.get(g.id)!.startBinding?.elementId)
            ed.bind(g.id, "end", target.id);
          else if (target) ed.bind(g.id, "end", target.id);
        }
        ed.selection = new Set([g.id]);
        this.host.finishedDrawing(g.id);
      } else if (g.kind === "freedraw") {
        ed.selection = new Set();
        this.host.finishedDrawing(g.id);
      } else if (g.kind === "point") {
        const e = ed.byId.get(g.id)!;
        if (e.type === "arrow") ed.bind(g.id, g.end, this.bindTarget(p, g.id, m)?.id ?? null);
      }
    } finally {
      ed.close();
    }
    ed.emit("view");
  }

  band(): { origin: Vec; now: Vec } | null {
    return this.gesture?.kind === "band" ? this.gesture : null;
  }
}
