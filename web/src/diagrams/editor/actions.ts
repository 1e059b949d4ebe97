import { newId } from "../scene/ids";
import { remapIds } from "../scene/remap";
import type { Element } from "../scene/types";
import { bounds, centre, unionBounds } from "../engine/geometry";
import type { Editor } from "../engine/state";

/** Editing actions over the selection, each one undo step. */

export function selected(ed: Editor): Element[] {
  return ed.live().filter((e) => ed.selection.has(e.id));
}

/** The selection with every member of the groups it touches (outermost groups). */
export function expandGroups(ed: Editor, ids: Iterable<string>): Set<string> {
  const out = new Set(ids);
  const groups = new Set<string>();
  for (const id of out) {
    const g = ed.byId.get(id)?.groupIds.at(-1);
    if (g) groups.add(g);
  }
  if (groups.size)
    for (const e of ed.live()) if (groups.has(e.groupIds.at(-1) ?? "")) out.add(e.id);
  for (const id of [...out]) {
    for (const ref of ed.byId.get(id)?.boundElements ?? [])
      if (ref.type === "text") out.add(ref.id);
  }
  return out;
}

export function selectAll(ed: Editor): void {
  ed.selection = new Set(
    ed
      .live()
      .filter((e) => !(e.type === "text" && e.containerId))
      .map((e) => e.id),
  );
  ed.emit("view");
}

export function deleteSelection(ed: Editor): void {
  const ids = [...ed.selection];
  if (!ids.length) return;
  ed.remove(ids);
  ed.selection.clear();
  ed.emit("view");
}

/** Copies of elements placed into the drawing with fresh ids, selected. */
export function insertCopies(ed: Editor, list: Element[], dx: number, dy: number): Element[] {
  const copies = remapIds(list).map((e) => ({
    ...e,
    x: e.x + dx,
    y: e.y + dy,
    isDeleted: false,
    version: 1,
  }));
  ed.add(copies);
  ed.selection = new Set(
    copies.filter((e) => !(e.type === "text" && e.containerId)).map((e) => e.id),
  );
  ed.emit("view");
  return copies;
}

export function duplicate(ed: Editor): void {
  const list = ed.live().filter((e) => expandGroups(ed, ed.selection).has(e.id));
  if (list.length) insertCopies(ed, list, 10, 10);
}

export function group(ed: Editor): void {
  const ids = expandGroups(ed, ed.selection);
  if (ids.size < 2) return;
  const g = newId();
  ed.batch(() => {
    for (const id of ids) {
      const e = ed.byId.get(id)!;
      ed.change(id, { groupIds: [...e.groupIds, g] }, false);
    }
  });
}

export function ungroup(ed: Editor): void {
  ed.batch(() => {
    for (const e of selected(ed)) {
      if (e.groupIds.length) ed.change(e.id, { groupIds: e.groupIds.slice(0, -1) }, false);
    }
  });
}

export type Alignment = "left" | "hcenter" | "right" | "top" | "vcenter" | "bottom";

export function align(ed: Editor, how: Alignment): void {
  const list = selected(ed).filter((e) => !(e.type === "text" && e.containerId));
  const all = unionBounds(list);
  if (!all || list.length < 2) return;
  ed.batch(() => {
    for (const e of list) {
      const b = bounds(e);
      let dx = 0;
      let dy = 0;
      if (how === "left") dx = all.minX - b.minX;
      if (how === "right") dx = all.maxX - b.maxX;
      if (how === "hcenter") dx = (all.minX + all.maxX) / 2 - (b.minX + b.maxX) / 2;
      if (how === "top") dy = all.minY - b.minY;
      if (how === "bottom") dy = all.maxY - b.maxY;
      if (how === "vcenter") dy = (all.minY + all.maxY) / 2 - (b.minY + b.maxY) / 2;
      if (dx || dy) ed.moveBy([e.id], dx, dy);
    }
  });
}

export function distribute(ed: Editor, axis: "horizontal" | "vertical"): void {
  const list = selected(ed).filter((e) => !(e.type === "text" && e.containerId));
  if (list.length < 3) return;
  const key = axis === "horizontal" ? "minX" : "minY";
  const sorted = list.map((e) => ({ e, b: bounds(e) })).sort((a, b) => a.b[key] - b.b[key]);
  const size = (b: ReturnType<typeof bounds>) =>
    axis === "horizontal" ? b.maxX - b.minX : b.maxY - b.minY;
  const first = sorted[0]!.b;
  const last = sorted.at(-1)!.b;
  const span =
    (axis === "horizontal" ? last.maxX - first.minX : last.maxY - first.minY) -
    sorted.reduce((s, x) => s + size(x.b), 0);
  const gap = span / (sorted.length - 1);
  let at = first[key] + size(first) + gap;
  ed.batch(() => {
    for (const { e, b } of sorted.slice(1, -1)) {
      const d = at - b[key];
      ed.moveBy([e.id], axis === "horizontal" ? d : 0, axis === "vertical" ? d : 0);
      at += size(b) + gap;
    }
  });
}

export function flip(ed: Editor, axis: "horizontal" | "vertical"): void {
  const list = selected(ed);
  const all = unionBounds(list);
  if (!all) return;
  ed.batch(() => {
    for (const e of list) {
      const b = bounds(e);
      const patch: Partial<Element> = {};
      if (axis === "horizontal") patch.x = e.x + (all.maxX + all.minX - b.maxX - b.minX);
      else patch.y = e.y + (all.maxY + all.minY - b.maxY - b.minY);
      if (e.points) {
        patch.points = e.points.map(([x, y]) => (axis === "horizontal" ? [-x, y] : [x, -y]));
        if (axis === "horizontal") patch.x = all.maxX + all.minX - e.x;
        else patch.y = all.maxY + all.minY - e.y;
      }
      if (e.type === "image") {
        const s = e.scale ?? [1, 1];
        patch.scale = axis === "horizontal" ? [-s[0], s[1]] : [s[0], -s[1]];
      }
      ed.change(e.id, patch);
    }
  });
}

export function setLocked(ed: Editor, locked: boolean, ids: Iterable<string>): void {
  ed.batch(() => {
    for (const id of ids) ed.change(id, { locked }, false);
  });
}

/** Applies a style change to the selection and to the current style. */
export function applyStyle(
  ed: Editor,
  patch: Partial<Element>,
  stylePatch: Partial<Editor["style"]>,
): void {
  ed.style = { ...ed.style, ...stylePatch };
  const list = expandGroups(ed, ed.selection);
  if (list.size) {
    ed.batch(() => {
      for (const id of list) {
        const e = ed.byId.get(id);
        if (!e) continue;
        const own: Partial<Element> = {};
        for (const [k, v] of Object.entries(patch)) {
          if (k === "fontSize" || k === "fontFamily" || k === "textAlign") {
            if (e.type === "text") (own as Record<string, unknown>)[k] = v;
          } else if (k === "startArrowhead" || k === "endArrowhead" || k === "elbowed") {
            if (e.type === "arrow") (own as Record<string, unknown>)[k] = v;
          } else (own as Record<string, unknown>)[k] = v;
        }
        if (Object.keys(own).length) ed.change(id, own);
      }
    });
  } else {
    ed.emit("view");
  }
}

let copiedStyle: Partial<Element> | null = null;

export function copyStyles(ed: Editor): void {
  const e = selected(ed)[0];
  if (!e) return;
  const { strokeColor, backgroundColor, fillStyle, strokeWidth, strokeStyle, roughness, opacity } =
    e;
  copiedStyle = {
    strokeColor,
    backgroundColor,
    fillStyle,
    strokeWidth,
    strokeStyle,
    roughness,
    opacity,
  };
}

export function pasteStyles(ed: Editor): void {
  if (copiedStyle) applyStyle(ed, copiedStyle, {});
}

export type Direction = "left" | "right" | "up" | "down";
const STEP: Record<Direction, [number, number]> = {
  left: [-1, 0],
  right: [1, 0],
  up: [0, -1],
  down: [0, 1],
};

/** The shapes joined to one by arrows, in both directions. */
function connected(ed: Editor, shape: Element): Element[] {
  const out: Element[] = [];
  for (const ref of shape.boundElements ?? []) {
    const arrow = ed.byId.get(ref.id);
    if (!arrow || arrow.isDeleted || ref.type !== "arrow") continue;
    for (const b of [arrow.startBinding, arrow.endBinding]) {
      const other = b ? ed.byId.get(b.elementId) : undefined;
      if (other && !other.isDeleted && other.id !== shape.id) out.push(other);
    }
  }
  return out;
}

/** Adds a shape like the selected one in a direction, joined to it by a bound arrow. */
export function flowchartAdd(
  ed: Editor,
  dir: Direction,
  style: Editor["style"],
  make: (type: Element["type"], x: number, y: number, extra: Partial<Element>) => Element,
): void {
  const from = selected(ed)[0];
  if (!from || ed.selection.size !== 1 || !["rectangle", "diamond", "ellipse"].includes(from.type))
    return;
  const [dx, dy] = STEP[dir];
  const gap = 100;
  const x = from.x + dx * (from.width + gap);
  const y = from.y + dy * (from.height + gap);
  const shape = make(from.type, x, y, {
    width: from.width,
    height: from.height,
    strokeColor: from.strokeColor,
    backgroundColor: from.backgroundColor,
    fillStyle: from.fillStyle,
    roundness: from.roundness,
  });
  const a = centre(from);
  const b = { x: x + from.width / 2, y: y + from.height / 2 };
  const arrow = make("arrow", a.x, a.y, {
    points: [
      [0, 0],
      [b.x - a.x, b.y - a.y],
    ],
    width: Math.abs(b.x - a.x),
    height: Math.abs(b.y - a.y),
  });
  void style;
  ed.batch(() => {
    ed.add([shape, arrow]);
    ed.bind(arrow.id, "start", from.id);
    ed.bind(arrow.id, "end", shape.id);
  });
  ed.selection = new Set([shape.id]);
  ed.emit("view");
}

/** Selects the connected shape that lies most in a direction. */
export function flowchartGo(ed: Editor, dir: Direction): void {
  const from = selected(ed)[0];
  if (!from || ed.selection.size !== 1) return;
  const [dx, dy] = STEP[dir];
  const c = centre(from);
  let best: { e: Element; score: number } | undefined;
  for (const e of connected(ed, from)) {
    const o = centre(e);
    const along = (o.x - c.x) * dx + (o.y - c.y) * dy;
    if (along <= 0) continue;
    const across = Math.abs((o.x - c.x) * dy) + Math.abs((o.y - c.y) * dx);
    const score = along + across * 2;
    if (!best || score < best.score) best = { e, score };
  }
  if (best) {
    ed.selection = new Set([best.e.id]);
    ed.emit("view");
  }
}
