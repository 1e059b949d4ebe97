/**
 * The scene format: a JSON object with `type` "excalidraw", `version` 2, `source`, `elements`,
 * `appState` and `files`. Elements carry the common fields below and the fields of their type.
 * Elements of types this client does not know are kept as they came (`Unknown`) so that saving
 * never removes what a newer client drew; they are never drawn.
 */
export const ELEMENT_TYPES = [
  "rectangle",
  "diamond",
  "ellipse",
  "arrow",
  "line",
  "freedraw",
  "text",
  "image",
] as const;
export type ElementType = (typeof ELEMENT_TYPES)[number];

export const ARROWHEADS = [
  "arrow",
  "bar",
  "circle",
  "circle_outline",
  "triangle",
  "triangle_outline",
  "diamond",
  "diamond_outline",
  "cardinality_one",
  "cardinality_many",
  "cardinality_one_or_many",
  "cardinality_exactly_one",
  "cardinality_zero_or_one",
  "cardinality_zero_or_many",
] as const;
export type Arrowhead = (typeof ARROWHEADS)[number];

export type FillStyle = "solid" | "hachure" | "cross-hatch";
export type StrokeStyle = "solid" | "dashed" | "dotted";
export type FontFamily = 1 | 2 | 3;
export type Point = [number, number];

export interface Binding {
  elementId: string;
  fixedPoint: [number, number];
  gap: number;
  mode?: "inside" | "orbit";
}

export interface BoundRef {
  id: string;
  type: "arrow" | "text";
}

export interface BaseElement {
  id: string;
  type: ElementType;
  x: number;
  y: number;
  width: number;
  height: number;
  angle: number;
  strokeColor: string;
  backgroundColor: string;
  fillStyle: FillStyle;
  strokeWidth: number;
  strokeStyle: StrokeStyle;
  roughness: 0 | 1 | 2;
  opacity: number;
  seed: number;
  version: number;
  versionNonce: number;
  updated: number;
  isDeleted: boolean;
  groupIds: string[];
  frameId: string | null;
  boundElements: BoundRef[] | null;
  link: string | null;
  locked: boolean;
  roundness: { type: 1 | 2 | 3 } | null;
  /** Fractional order key: the layer order that merges keep. */
  index: string;
  // Type-specific fields (present for their types).
  points?: Point[];
  startBinding?: Binding | null;
  endBinding?: Binding | null;
  startArrowhead?: Arrowhead | null;
  endArrowhead?: Arrowhead | null;
  elbowed?: boolean;
  fixedSegments?: { index: number; start: Point; end: Point }[] | null;
  startIsSpecial?: boolean | null;
  endIsSpecial?: boolean | null;
  pressures?: number[];
  simulatePressure?: boolean;
  strokeOptions?: { variability: "variable" | "constant"; streamline: number };
  text?: string;
  originalText?: string;
  fontSize?: number;
  fontFamily?: FontFamily;
  textAlign?: "left" | "center" | "right";
  verticalAlign?: "top" | "middle";
  containerId?: string | null;
  lineHeight?: number;
  autoResize?: boolean;
  fileId?: string | null;
  status?: "pending" | "saved" | "error";
  scale?: [number, number];
  crop?: { x: number; y: number; width: number; height: number } | null;
}

export type Element = BaseElement;

/** An element of a type this client does not know, exactly as it was read. */
export interface UnknownElement {
  readonly unknown: true;
  id: string;
  raw: Record<string, unknown>;
}

export interface ViewState {
  scrollX: number;
  scrollY: number;
  zoom: number;
  grid: boolean;
}

export interface CurrentStyle {
  strokeColor: string;
  backgroundColor: string;
  fillStyle: FillStyle;
  strokeWidth: number;
  strokeStyle: StrokeStyle;
  roughness: 0 | 1 | 2;
  opacity: number;
  edges: "round" | "sharp";
  arrowType: "sharp" | "round" | "elbow";
  startArrowhead: Arrowhead | null;
  endArrowhead: Arrowhead | null;
  fontSize: number;
  fontFamily: FontFamily;
  textAlign: "left" | "center" | "right";
}

export interface FileData {
  id: string;
  mimeType: string;
  dataURL: string;
  created: number;
}

export interface Scene {
  elements: Element[];
  /** Unknown-type elements read from a stored scene, written back as they came. */
  unknown: UnknownElement[];
  view: ViewState;
  style: CurrentStyle;
  files: Record<string, FileData>;
}

export const DEFAULT_STYLE: CurrentStyle = {
  strokeColor: "#1e1e1e",
  backgroundColor: "transparent",
  fillStyle: "hachure",
  strokeWidth: 2,
  strokeStyle: "solid",
  roughness: 1,
  opacity: 100,
  edges: "round",
  arrowType: "sharp",
  startArrowhead: null,
  endArrowhead: "arrow",
  fontSize: 20,
  fontFamily: 1,
  textAlign: "left",
};

export const DEFAULT_VIEW: ViewState = { scrollX: 0, scrollY: 0, zoom: 1, grid: false };

export const STROKE_SWATCHES = ["#1e1e1e", "#e03131", "#2f9e44", "#1971c2", "#f08c00"];

/** Deleted elements older than this are no longer written. */
export const TOMBSTONE_LIFE_MS = 86_400_000;

export const ZOOM_MIN = 0.1;
export const ZOOM_MAX = 30;
export const GRID_SIZE = 20;

export function emptyScene(): Scene {
  return {
    elements: [],
    unknown: [],
    view: { ...DEFAULT_VIEW },
    style: { ...DEFAULT_STYLE },
    files: {},
  };
}
