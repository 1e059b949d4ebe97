import { generateKeyBetween } from "fractional-indexing";
import { newId, randomInteger } from "./ids";
import { safeLink } from "./links";
import {
  ARROWHEADS,
  DEFAULT_STYLE,
  DEFAULT_VIEW,
  ELEMENT_TYPES,
  ZOOM_MAX,
  ZOOM_MIN,
  type Arrowhead,
  type Binding,
  type BoundRef,
  type CurrentStyle,
  type Element,
  type ElementType,
  type FileData,
  type FontFamily,
  type Point,
  type Scene,
  type UnknownElement,
  type ViewState,
} from "./types";

/**
 * Reading a scene from any source normalises it so the engine can trust every field:
 * - unknown types are dropped (or, with `keepUnknown`, kept aside untouched, never drawn);
 * - numbers that are not finite and enumerations outside their sets take their defaults;
 * - lines and arrows with fewer than two points and free strokes with none are dropped;
 * - a second element with an id already seen gets a fresh id, or is dropped when deleted;
 * - texts lose a container that is not in the scene; bindings and `boundElements` entries that
 *   name missing elements are dropped;
 * - font families 5 and 1 read as 1, 6, 7, 9, 10 and 2 as 2, 8 and 3 as 3, anything else 1;
 * - links are kept only for http(s), mailto and in-app paths;
 * - layer order keys are made strictly increasing in list order;
 * - deleted elements are kept only with `tombstones`; the zoom is clamped to 0.1 to 30.
 */
export interface ReadOptions {
  tombstones?: boolean;
  keepUnknown?: boolean;
}

export class SceneReadError extends Error {}

type Raw = Record<string, unknown>;

const isObject = (v: unknown): v is Raw => typeof v === "object" && v !== null && !Array.isArray(v);
const num = (v: unknown, fallback: number): number =>
  typeof v === "number" && Number.isFinite(v) ? v : fallback;
const str = (v: unknown, fallback: string): string => (typeof v === "string" ? v : fallback);
const oneOf = <T extends string | number>(v: unknown, set: readonly T[], fallback: T): T =>
  set.includes(v as T) ? (v as T) : fallback;
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function fontFamilyOf(v: unknown): FontFamily {
  if (v === 5 || v === 1) return 1;
  if (v === 6 || v === 7 || v === 9 || v === 10 || v === 2) return 2;
  if (v === 8 || v === 3) return 3;
  return 1;
}

const ARROWHEAD_ALIASES: Record<string, Arrowhead> = {
  dot: "circle",
  crowfoot_one: "cardinality_one",
  crowfoot_many: "cardinality_many",
  crowfoot_one_or_many: "cardinality_one_or_many",
};

function arrowhead(v: unknown): Arrowhead | null {
  if (typeof v !== "string") return null;
  if (ARROWHEAD_ALIASES[v]) return ARROWHEAD_ALIASES[v]!;
  return (ARROWHEADS as readonly string[]).includes(v) ? (v as Arrowhead) : null;
}

function points(v: unknown): Point[] {
  if (!Array.isArray(v)) return [];
  const out: Point[] = [];
  for (const p of v) {
    if (Array.isArray(p) && p.length >= 2) {
      const x = Number(p[0]);
      const y = Number(p[1]);
      if (Number.isFinite(x) && Number.isFinite(y)) out.push([x, y]);
    }
  }
  return out;
}

function binding(v: unknown): Binding | null {
  if (!isObject(v) || typeof v.elementId !== "string") return null;
  const fp = Array.isArray(v.fixedPoint) ? v.fixedPoint : [];
  const b: Binding = {
    elementId: v.elementId,
    fixedPoint: [num(fp[0], 0.5), num(fp[1], 0.5)],
    gap: num(v.gap, 6),
  };
  if (v.mode === "inside" || v.mode === "orbit") b.mode = v.mode;
  return b;
}

function normaliseCommon(e: Raw, type: ElementType): Element {
  const roundness =
    isObject(e.roundness) && [1, 2, 3].includes(e.roundness.type as number)
      ? { type: e.roundness.type as 1 | 2 | 3 }
      : null;
  const bound: BoundRef[] = Array.isArray(e.boundElements)
    ? e.boundElements
        .filter((b): b is Raw => isObject(b) && typeof b.id === "string")
        .map((b) => ({ id: b.id as string, type: b.type === "text" ? "text" : "arrow" }))
    : [];
  return {
    id: str(e.id, ""),
    type,
    x: num(e.x, 0),
    y: num(e.y, 0),
    width: num(e.width, 0),
    height: num(e.height, 0),
    angle: num(e.angle, 0),
    strokeColor: str(e.strokeColor, DEFAULT_STYLE.strokeColor),
    backgroundColor: str(e.backgroundColor, DEFAULT_STYLE.backgroundColor),
    fillStyle: oneOf(e.fillStyle, ["solid", "hachure", "cross-hatch"] as const, "hachure"),
    strokeWidth: Math.max(0.5, num(e.strokeWidth, 2)),
    strokeStyle: oneOf(e.strokeStyle, ["solid", "dashed", "dotted"] as const, "solid"),
    roughness: oneOf(e.roughness, [0, 1, 2] as const, 1),
    opacity: clamp(num(e.opacity, 100), 0, 100),
    seed: Math.trunc(num(e.seed, 0)) || randomInteger(),
    version: Math.max(1, Math.trunc(num(e.version, 1))),
    versionNonce: Math.trunc(num(e.versionNonce, 0)),
    updated: num(e.updated, 0),
    isDeleted: e.isDeleted === true,
    groupIds: Array.isArray(e.groupIds) ? e.groupIds.filter((g) => typeof g === "string") : [],
    frameId: typeof e.frameId === "string" ? e.frameId : null,
    boundElements: bound.length ? bound : null,
    link: safeLink(e.link),
    locked: e.locked === true,
    roundness,
    index: typeof e.index === "string" ? e.index : "",
  };
}

/** One element normalised, or null when it cannot be kept. */
export function normaliseElement(raw: unknown): Element | null {
  if (!isObject(raw)) return null;
  const type = raw.type as ElementType;
  if (!ELEMENT_TYPES.includes(type)) return null;
  const e = normaliseCommon(raw, type);
  switch (type) {
    case "arrow":
    case "line": {
      e.points = points(raw.points);
      if (e.points.length < 2) return null;
      e.startBinding = binding(raw.startBinding);
      e.endBinding = binding(raw.endBinding);
      if (type === "arrow") {
        e.startArrowhead = arrowhead(raw.startArrowhead);
        e.endArrowhead = "endArrowhead" in raw ? arrowhead(raw.endArrowhead) : "arrow";
        e.elbowed = raw.elbowed === true;
        if (e.elbowed) {
          e.roundness = null;
          e.angle = 0;
          e.fixedSegments =
            Array.isArray(raw.fixedSegments) && e.points.length >= 4
              ? raw.fixedSegments.filter(isObject).map((s) => ({
                  index: Math.trunc(num(s.index, 0)),
                  start: points([s.start])[0] ?? [0, 0],
                  end: points([s.end])[0] ?? [0, 0],
                }))
              : null;
          e.startIsSpecial = raw.startIsSpecial === true ? true : null;
          e.endIsSpecial = raw.endIsSpecial === true ? true : null;
        }
      }
      break;
    }
    case "freedraw": {
      e.points = points(raw.points);
      if (e.points.length < 1) return null;
      const pressures = Array.isArray(raw.pressures)
        ? raw.pressures.map((p) => clamp(num(p, 0.5), 0, 1))
        : [];
      e.pressures = pressures.length === e.points.length ? pressures : [];
      e.simulatePressure = e.pressures.length === 0 ? true : raw.simulatePressure === true;
      const so = isObject(raw.strokeOptions) ? raw.strokeOptions : {};
      e.strokeOptions = {
        variability: so.variability === "constant" ? "constant" : "variable",
        streamline: clamp(num(so.streamline, 0.5), 0, 1),
      };
      break;
    }
    case "text": {
      e.text = str(raw.text, "");
      e.originalText = str(raw.originalText, e.text);
      e.fontSize = Math.max(4, num(raw.fontSize, 20));
      e.fontFamily = fontFamilyOf(raw.fontFamily);
      e.textAlign = oneOf(raw.textAlign, ["left", "center", "right"] as const, "left");
      e.verticalAlign = oneOf(raw.verticalAlign, ["top", "middle"] as const, "top");
      e.containerId = typeof raw.containerId === "string" ? raw.containerId : null;
      e.lineHeight = num(raw.lineHeight, 1.25) > 0 ? num(raw.lineHeight, 1.25) : 1.25;
      e.autoResize = raw.autoResize !== false;
      break;
    }
    case "image": {
      e.fileId = typeof raw.fileId === "string" ? raw.fileId : null;
      e.status = oneOf(raw.status, ["pending", "saved", "error"] as const, "saved");
      const s = Array.isArray(raw.scale) ? raw.scale : [];
      e.scale = [num(s[0], 1) < 0 ? -1 : 1, num(s[1], 1) < 0 ? -1 : 1];
      e.crop = isObject(raw.crop)
        ? {
            x: num(raw.crop.x, 0),
            y: num(raw.crop.y, 0),
            width: num(raw.crop.width, 0),
            height: num(raw.crop.height, 0),
          }
        : null;
      break;
    }
  }
  return e;
}

/** Drops references to elements that are not in the list; keeps the list's objects. */
export function dropDangling(elements: Element[]): void {
  const byId = new Map(elements.map((e) => [e.id, e]));
  const live = (id: string | null | undefined) => !!id && byId.has(id);
  for (const e of elements) {
    if (e.type === "text" && e.containerId && !live(e.containerId)) e.containerId = null;
    if (e.startBinding && !live(e.startBinding.elementId)) e.startBinding = null;
    if (e.endBinding && !live(e.endBinding.elementId)) e.endBinding = null;
    if (e.frameId && !live(e.frameId)) e.frameId = null;
    if (e.boundElements) {
      const kept = e.boundElements.filter((b) => {
        const other = byId.get(b.id);
        if (!other) return false;
        if (b.type === "text") return other.type === "text" && other.containerId === e.id;
        return other.startBinding?.elementId === e.id || other.endBinding?.elementId === e.id;
      });
      e.boundElements = kept.length ? kept : null;
    }
  }
}

/** Makes the order keys strictly increasing in list order, changing as few as it can. */
export function fixOrderKeys(elements: { index: string }[]): void {
  let previous: string | null = null;
  for (let i = 0; i < elements.length; i++) {
    const e = elements[i]!;
    const valid = isValidKey(e.index) && (previous === null || e.index > previous);
    if (!valid) {
      // The next valid key above this one bounds the new key when it can.
      let upper: string | null = null;
      for (let j = i + 1; j < elements.length; j++) {
        const k = elements[j]!.index;
        if (isValidKey(k) && (previous === null || k > previous)) {
          upper = k;
          break;
        }
      }
      e.index = generateKeyBetween(previous, upper);
    }
    previous = e.index;
  }
}

function isValidKey(key: string): boolean {
  if (!key) return false;
  try {
    generateKeyBetween(key, null);
    return true;
  } catch {
    return false;
  }
}

const FILE_TYPES = ["image/png", "image/jpeg", "image/gif", "image/webp", "image/svg+xml"];
const DATA_URL = /^data:(image\/(?:png|jpeg|gif|webp|svg\+xml));base64,[A-Za-z0-9+/]*={0,2}$/;

/** Embedded files: only base64 data URLs of PNG, JPEG, GIF, WebP or SVG are kept. */
export function readFiles(v: unknown): Record<string, FileData> {
  const out: Record<string, FileData> = {};
  if (!isObject(v)) return out;
  for (const [key, f] of Object.entries(v)) {
    if (!isObject(f) || typeof f.dataURL !== "string") continue;
    const m = DATA_URL.exec(f.dataURL);
    if (!m) continue;
    const mimeType = m[1]!;
    if (!FILE_TYPES.includes(mimeType)) continue;
    out[key] = { id: str(f.id, key), mimeType, dataURL: f.dataURL, created: num(f.created, 0) };
  }
  return out;
}

function readView(app: Raw): ViewState {
  const zoom = isObject(app.zoom) ? num(app.zoom.value, 1) : num(app.zoom, 1);
  return {
    scrollX: num(app.scrollX, DEFAULT_VIEW.scrollX),
    scrollY: num(app.scrollY, DEFAULT_VIEW.scrollY),
    zoom: clamp(zoom, ZOOM_MIN, ZOOM_MAX),
    grid: app.gridModeEnabled === true,
  };
}

function readStyle(v: unknown): CurrentStyle {
  const s = isObject(v) ? v : {};
  const d = DEFAULT_STYLE;
  return {
    strokeColor: str(s.strokeColor, d.strokeColor),
    backgroundColor: str(s.backgroundColor, d.backgroundColor),
    fillStyle: oneOf(s.fillStyle, ["solid", "hachure", "cross-hatch"] as const, d.fillStyle),
    strokeWidth: Math.max(0.5, num(s.strokeWidth, d.strokeWidth)),
    strokeStyle: oneOf(s.strokeStyle, ["solid", "dashed", "dotted"] as const, d.strokeStyle),
    roughness: oneOf(s.roughness, [0, 1, 2] as const, d.roughness),
    opacity: clamp(num(s.opacity, d.opacity), 0, 100),
    edges: oneOf(s.edges, ["round", "sharp"] as const, d.edges),
    arrowType: oneOf(s.arrowType, ["sharp", "round", "elbow"] as const, d.arrowType),
    startArrowhead: arrowhead(s.startArrowhead),
    endArrowhead: "endArrowhead" in s ? arrowhead(s.endArrowhead) : d.endArrowhead,
    fontSize: Math.max(4, num(s.fontSize, d.fontSize)),
    fontFamily: fontFamilyOf(s.fontFamily ?? d.fontFamily),
    textAlign: oneOf(s.textAlign, ["left", "center", "right"] as const, d.textAlign),
  };
}

/** Normalises a list of raw elements (see the rules above). */
export function readElements(
  list: unknown,
  options: ReadOptions = {},
): { elements: Element[]; unknown: UnknownElement[] } {
  const elements: Element[] = [];
  const unknown: UnknownElement[] = [];
  const seen = new Set<string>();
  for (const raw of Array.isArray(list) ? list : []) {
    if (isObject(raw) && !ELEMENT_TYPES.includes(raw.type as ElementType)) {
      if (options.keepUnknown && typeof raw.id === "string" && !seen.has(raw.id)) {
        seen.add(raw.id);
        unknown.push({ unknown: true, id: raw.id, raw });
      }
      continue;
    }
    const e = normaliseElement(raw);
    if (!e) continue;
    if (e.isDeleted && !options.tombstones) continue;
    if (!e.id || seen.has(e.id)) {
      if (e.isDeleted) continue;
      e.id = newId();
    }
    seen.add(e.id);
    elements.push(e);
  }
  // Live elements only name live elements; tombstones stay as they were.
  const live = elements.filter((e) => !e.isDeleted);
  dropDangling(live);
  fixOrderKeys(elements);
  return { elements, unknown };
}

/** Reads scene JSON text; throws SceneReadError when it is no scene at all. */
export function readScene(text: string, options: ReadOptions = {}): Scene {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new SceneReadError("The diagram could not be read.");
  }
  return readSceneObject(parsed, options);
}

export function readSceneObject(parsed: unknown, options: ReadOptions = {}): Scene {
  if (!isObject(parsed) || !Array.isArray(parsed.elements)) {
    throw new SceneReadError("The diagram could not be read.");
  }
  const { elements, unknown } = readElements(parsed.elements, options);
  const app = isObject(parsed.appState) ? parsed.appState : {};
  return {
    elements,
    unknown,
    view: readView(app),
    style: readStyle(app.currentItem),
    files: readFiles(parsed.files),
  };
}
