import { generateKeyBetween, generateNKeysBetween } from "fractional-indexing";
import RBush from "rbush";
import { mergeElements, mergeUnknown } from "../scene/merge";
import { dropDangling } from "../scene/read";
import type { CurrentStyle, Element, Scene, UnknownElement, ViewState } from "../scene/types";
import {
  absolutePoints,
  boundEnd,
  bounds,
  centre,
  elbowPoints,
  hits,
  isLinear,
  withPoints,
  type Box,
} from "./geometry";
import { changedFields, reversal, type UndoEntry } from "./history";
import { stamped } from "./elements";
import { measureText } from "./text";

/**
 * The editor state, apart from any view of it: the elements (live ones and tombstones, kept for
 * saving and merging), the selection, the tool and style, the view, the undo and redo stacks
 * and the modes. Every change goes through `change` inside a `batch`, which stamps each touched
 * element (version + 1, new nonce, time), keeps bound arrows and labels attached, and records
 * one undo entry per batch. Listeners hear "scene" for saved changes and "view" for the rest.
 */
export type Tool =
  | "select"
  | "rectangle"
  | "diamond"
  | "ellipse"
  | "arrow"
  | "line"
  | "freedraw"
  | "text"
  | "image"
  | "hand"
  | "eraser"
  | "bucket";

export type ChangeKind = "scene" | "view";

interface Indexed extends Box {
  id: string;
}

export class Editor {
  elements: Element[] = [];
  unknown: UnknownElement[] = [];
  byId = new Map<string, Element>();
  selection = new Set<string>();
  tool: Tool = "select";
  toolLocked = false;
  style: CurrentStyle;
  view: ViewState;
  viewMode = false;
  snapping = true;
  editingText: string | null = null;
  /** The image being cropped, with the size of its picture. */
  cropping: { id: string; natural: { width: number; height: number } } | null = null;
  undoStack: UndoEntry[] = [];
  redoStack: UndoEntry[] = [];
  private batchDepth = 0;
  private pending: UndoEntry["changes"] | null = null;
  private recordHistory = true;
  private listeners = new Set<(kind: ChangeKind) => void>();
  private tree = new RBush<Indexed>();
  private treeStale = true;

  constructor(scene: Scene) {
    this.style = { ...scene.style };
    this.view = { ...scene.view };
    this.load(scene.elements, scene.unknown);
  }

  load(elements: Element[], unknown: UnknownElement[] = this.unknown): void {
    this.elements = elements;
    this.unknown = unknown;
    this.reindex();
  }

  private reindex(): void {
    this.byId = new Map(this.elements.map((e) => [e.id, e]));
    this.treeStale = true;
  }

  onChange(listener: (kind: ChangeKind) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  emit(kind: ChangeKind): void {
    this.listeners.forEach((l) => l(kind));
  }

  live(): Element[] {
    return this.elements.filter((e) => !e.isDeleted);
  }

  scene(): Scene {
    return {
      elements: this.elements,
      unknown: this.unknown,
      view: this.view,
      style: this.style,
      files: {},
    };
  }

  /* Spatial index --------------------------------------------------------------------------- */

  private index(): RBush<Indexed> {
    if (this.treeStale) {
      this.tree.clear();
      this.tree.load(this.live().map((e) => ({ ...bounds(e), id: e.id })));
      this.treeStale = false;
    }
    return this.tree;
  }

  /** Live elements whose bounds meet the box, in layer order. */
  inBox(box: Box): Element[] {
    const ids = new Set(
      this.index()
        .search(box)
        .map((r) => r.id),
    );
    return this.elements.filter((e) => ids.has(e.id));
  }

  /** The topmost element under a scene point. */
  hitAt(p: { x: number; y: number }, tolerance: number): Element | undefined {
    const near = this.inBox({
      minX: p.x - tolerance,
      minY: p.y - tolerance,
      maxX: p.x + tolerance,
      maxY: p.y + tolerance,
    });
    for (let i = near.length - 1; i >= 0; i--) {
      const e = near[i]!;
      if (e.type === "text" && e.containerId) continue;
      if (hits(e, p, tolerance)) return e;
    }
    return undefined;
  }

  /* Changes --------------------------------------------------------------------------------- */

  batch<T>(work: () => T): T {
    if (this.batchDepth++ === 0) this.pending = new Map();
    try {
      return work();
    } finally {
      if (--this.batchDepth === 0) this.finishBatch();
    }
  }

  /** A gesture spanning many events: one undo entry and one save from `open` to `close`. */
  open(): void {
    if (this.batchDepth++ === 0) this.pending = new Map();
  }

  close(): void {
    if (this.batchDepth === 0) return;
    if (--this.batchDepth === 0) this.finishBatch();
  }

  /** Changes without an undo entry (merges, uploads finishing). */
  quietly<T>(work: () => T): T {
    const was = this.recordHistory;
    this.recordHistory = false;
    try {
      return this.batch(work);
    } finally {
      this.recordHistory = was;
    }
  }

  private finishBatch(): void {
    const changes = this.pending!;
    this.pending = null;
    if (changes.size === 0) return;
    this.reindex();
    if (this.recordHistory) {
      for (const [id, c] of [...changes]) {
        const now = this.byId.get(id);
        if (now) c.after = changedFields((c.before as Element | null) ?? undefined, now);
      }
      this.undoStack.push({ changes });
      if (this.undoStack.length > 200) this.undoStack.shift();
      this.redoStack = [];
    }
    this.emit("scene");
  }

  private touch(before: Element | undefined, id: string): void {
    if (!this.pending || this.pending.has(id)) return;
    this.pending.set(id, { before: before ? { ...before } : null, after: {} });
  }

  /** Adds elements on top of the drawing. */
  add(list: Element[]): void {
    this.batch(() => {
      const top = this.elements.at(-1)?.index ?? null;
      const keys = generateNKeysBetween(top, null, list.length);
      list.forEach((e, i) => {
        e.index = keys[i]!;
        this.touch(undefined, e.id);
        this.elements.push(e);
        this.byId.set(e.id, e);
      });
    });
  }

  /** One change of one element, stamped; bound arrows and labels follow. */
  change(id: string, patch: Partial<Element>, follow = true): Element | undefined {
    const e = this.byId.get(id);
    if (!e) return undefined;
    return this.batch(() => {
      this.touch(e, id);
      const next = stamped(e, patch);
      const i = this.elements.indexOf(e);
      this.elements[i] = next;
      this.byId.set(id, next);
      this.treeStale = true;
      if (follow && !next.isDeleted) this.follow(next);
      this.emit("view");
      return next;
    });
  }

  /** Keeps the arrows bound to a shape, and its label, attached after it changed. */
  private follow(shape: Element): void {
    for (const ref of shape.boundElements ?? []) {
      const other = this.byId.get(ref.id);
      if (!other || other.isDeleted) continue;
      if (ref.type === "text" && other.type === "text") {
        this.fitLabel(other, shape);
      } else if (isLinear(other)) {
        this.reroute(other);
      }
    }
  }

  fitLabel(text: Element, container: Element): void {
    const size = measureText(text.text ?? "", text);
    const c = centre(container);
    const patch = {
      width: size.width,
      height: size.height,
      x: c.x - size.width / 2,
      y: c.y - size.height / 2,
    };
    if (patch.x !== text.x || patch.y !== text.y || patch.width !== text.width)
      this.change(text.id, patch, false);
  }

  /** Puts a linear element's bound ends on their shapes' outlines. */
  reroute(arrow: Element): void {
    const pts = absolutePoints(arrow);
    if (pts.length < 2) return;
    const start = arrow.startBinding ? this.byId.get(arrow.startBinding.elementId) : undefined;
    const end = arrow.endBinding ? this.byId.get(arrow.endBinding.elementId) : undefined;
    if (!start && !end) return;
    let next = pts.slice();
    if (arrow.elbowed) {
      // Elbow arrows aim at the centres of their shapes, then bend at right angles.
      const a = start && !start.isDeleted ? centre(start) : next[0]!;
      const b = end && !end.isDeleted ? centre(end) : next.at(-1)!;
      const s =
        start && !start.isDeleted
          ? boundEnd(start, b, arrow.startBinding!.fixedPoint, arrow.startBinding!.gap)
          : a;
      const e =
        end && !end.isDeleted
          ? boundEnd(end, a, arrow.endBinding!.fixedPoint, arrow.endBinding!.gap)
          : b;
      next = elbowPoints(s, e);
      const patch = withPoints(arrow, next);
      if (
        JSON.stringify(patch.points) !== JSON.stringify(arrow.points) ||
        patch.x !== arrow.x ||
        patch.y !== arrow.y
      ) {
        this.change(arrow.id, patch, false);
      }
      return;
    }
    if (start && !start.isDeleted) {
      const toward = next.length > 2 ? next[1]! : end && !end.isDeleted ? centre(end) : next[1]!;
      next[0] = boundEnd(start, toward, arrow.startBinding!.fixedPoint, arrow.startBinding!.gap);
    }
    if (end && !end.isDeleted) {
      const toward = next.length > 2 ? next.at(-2)! : next[0]!;
      next[next.length - 1] = boundEnd(
        end,
        toward,
        arrow.endBinding!.fixedPoint,
        arrow.endBinding!.gap,
      );
    }
    const patch = withPoints(arrow, next);
    const same =
      patch.x === arrow.x &&
      patch.y === arrow.y &&
      JSON.stringify(patch.points) === JSON.stringify(arrow.points);
    if (!same) this.change(arrow.id, patch, false);
  }

  /** Binds one end of a linear element to a shape (or unbinds it with null). */
  bind(arrowId: string, end: "start" | "end", shapeId: string | null): void {
    this.batch(() => {
      const arrow = this.byId.get(arrowId);
      if (!arrow) return;
      const key = end === "start" ? "startBinding" : "endBinding";
      const old = arrow[key]?.elementId;
      if (old && old !== shapeId) {
        const prev = this.byId.get(old);
        const stillBound =
          (end === "start" ? arrow.endBinding : arrow.startBinding)?.elementId === old;
        if (prev && !stillBound) {
          const list = (prev.boundElements ?? []).filter((b) => b.id !== arrowId);
          this.change(old, { boundElements: list.length ? list : null }, false);
        }
      }
      this.change(
        arrowId,
        { [key]: shapeId ? { elementId: shapeId, fixedPoint: [0.5, 0.5], gap: 6 } : null },
        false,
      );
      if (shapeId) {
        const shape = this.byId.get(shapeId)!;
        if (!(shape.boundElements ?? []).some((b) => b.id === arrowId)) {
          this.change(
            shapeId,
            { boundElements: [...(shape.boundElements ?? []), { id: arrowId, type: "arrow" }] },
            false,
          );
        }
      }
      this.reroute(this.byId.get(arrowId)!);
    });
  }

  /** Deletes elements, their labels with them; arrows bound to them come loose. */
  remove(ids: Iterable<string>): void {
    this.batch(() => {
      const gone = new Set(ids);
      for (const id of [...gone]) {
        for (const ref of this.byId.get(id)?.boundElements ?? []) {
          if (ref.type === "text") gone.add(ref.id);
        }
      }
      for (const id of gone) {
        const e = this.byId.get(id);
        if (!e || e.isDeleted) continue;
        this.change(
          id,
          {
            isDeleted: true,
            boundElements: null,
            startBinding: e.startBinding ? null : e.startBinding,
            endBinding: e.endBinding ? null : e.endBinding,
          },
          false,
        );
      }
      // Survivors drop their references to what went.
      for (const e of this.live()) {
        const refs = e.boundElements?.filter((b) => !gone.has(b.id)) ?? null;
        const patch: Partial<Element> = {};
        if (e.boundElements && refs!.length !== e.boundElements.length)
          patch.boundElements = refs!.length ? refs : null;
        if (e.startBinding && gone.has(e.startBinding.elementId)) patch.startBinding = null;
        if (e.endBinding && gone.has(e.endBinding.elementId)) patch.endBinding = null;
        if (e.containerId && gone.has(e.containerId)) patch.containerId = null;
        if (Object.keys(patch).length) this.change(e.id, patch, false);
      }
      for (const id of gone) this.selection.delete(id);
    });
  }

  /** Moves elements (and their labels and bound arrows) by a scene distance. */
  moveBy(ids: Iterable<string>, dx: number, dy: number): void {
    this.batch(() => {
      const moving = new Set(ids);
      for (const id of [...moving]) {
        for (const ref of this.byId.get(id)?.boundElements ?? [])
          if (ref.type === "text") moving.add(ref.id);
      }
      for (const id of moving) {
        const e = this.byId.get(id);
        if (!e || e.locked) continue;
        this.change(id, { x: e.x + dx, y: e.y + dy }, false);
      }
      for (const id of moving) {
        const e = this.byId.get(id);
        if (!e) continue;
        if (isLinear(e)) {
          // An arrow moved on its own comes loose from shapes that did not move with it.
          for (const end of ["start", "end"] as const) {
            const b = end === "start" ? e.startBinding : e.endBinding;
            if (b && !moving.has(b.elementId)) this.bind(e.id, end, null);
          }
        } else {
          this.follow(e);
        }
      }
    });
  }

  /* Layer order ----------------------------------------------------------------------------- */

  /** Moves the selection to the front or the back with new order keys. */
  reorder(ids: ReadonlySet<string>, where: "front" | "back" | "forward" | "backward"): void {
    const live = this.live();
    const chosen = live.filter((e) => ids.has(e.id));
    if (!chosen.length) return;
    let lower: string | null;
    let upper: string | null;
    if (where === "front" || where === "back") {
      const rest = live.filter((e) => !ids.has(e.id));
      lower = where === "front" ? (rest.at(-1)?.index ?? null) : null;
      upper = where === "front" ? null : (rest[0]?.index ?? null);
    } else {
      const first = live.indexOf(chosen[0]!);
      const last = live.indexOf(chosen.at(-1)!);
      if (where === "forward") {
        const next = live.slice(last + 1).find((e) => !ids.has(e.id));
        if (!next) return;
        lower = next.index;
        upper = live[live.indexOf(next) + 1]?.index ?? null;
      } else {
        const prevList = live.slice(0, first).filter((e) => !ids.has(e.id));
        const prev = prevList.at(-1);
        if (!prev) return;
        upper = prev.index;
        lower = live[live.indexOf(prev) - 1]?.index ?? null;
      }
    }
    const keys = generateNKeysBetween(lower, upper, chosen.length);
    this.batch(() => chosen.forEach((e, i) => this.change(e.id, { index: keys[i]! }, false)));
    this.sortElements();
  }

  sortElements(): void {
    this.elements.sort((a, b) =>
      a.index < b.index ? -1 : a.index > b.index ? 1 : a.id < b.id ? -1 : 1,
    );
    this.reindex();
    this.emit("view");
  }

  keyAbove(): string {
    return generateKeyBetween(this.elements.at(-1)?.index ?? null, null);
  }

  /* Undo ------------------------------------------------------------------------------------ */

  undo(): boolean {
    return this.step(this.undoStack, this.redoStack);
  }

  redo(): boolean {
    return this.step(this.redoStack, this.undoStack);
  }

  private step(from: UndoEntry[], to: UndoEntry[]): boolean {
    const entry = from.pop();
    if (!entry) return false;
    const back: UndoEntry = { changes: new Map() };
    const was = this.recordHistory;
    this.recordHistory = false;
    try {
      this.batch(() => {
        for (const [id, c] of entry.changes) {
          const current = this.byId.get(id);
          const patch = reversal(current, c);
          if (!current || !patch) continue;
          const before: Record<string, unknown> = {};
          for (const k of Object.keys(patch))
            before[k] = (current as unknown as Record<string, unknown>)[k];
          this.change(id, patch);
          back.changes.set(id, { before: before as Partial<Element>, after: patch });
        }
      });
    } finally {
      this.recordHistory = was;
    }
    if (back.changes.size) to.push(back);
    const live = new Set(this.live().map((e) => e.id));
    for (const id of [...this.selection]) if (!live.has(id)) this.selection.delete(id);
    this.emit("view");
    return true;
  }

  /* Merging --------------------------------------------------------------------------------- */

  /** Takes in another version of the scene (tombstones included), keeping what is edited here. */
  mergeRemote(remote: Element[], remoteUnknown: UnknownElement[]): void {
    // Elements in a gesture that is still going on, and the text being typed, stay as they are here.
    const editing = new Set<string>(this.pending ? this.pending.keys() : []);
    if (this.editingText) editing.add(this.editingText);
    const merged = mergeElements(this.elements, remote, editing);
    dropDangling(merged.filter((e) => !e.isDeleted));
    this.load(merged, mergeUnknown(this.unknown, remoteUnknown));
    const live = new Set(this.live().map((e) => e.id));
    for (const id of [...this.selection]) if (!live.has(id)) this.selection.delete(id);
    this.emit("view");
  }

  setView(view: ViewState): void {
    this.view = view;
    this.emit("view");
  }
}
