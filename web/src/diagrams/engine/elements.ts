import { newId, randomInteger } from "../scene/ids";
import type { CurrentStyle, Element, ElementType } from "../scene/types";

/** New elements with the current style applied, and the change stamp every local change gets. */
export function newElement(
  type: ElementType,
  x: number,
  y: number,
  style: CurrentStyle,
  extra: Partial<Element> = {},
): Element {
  const e: Element = {
    id: newId(),
    type,
    x,
    y,
    width: 0,
    height: 0,
    angle: 0,
    strokeColor: style.strokeColor,
    backgroundColor: type === "text" || type === "image" ? "transparent" : style.backgroundColor,
    fillStyle: style.fillStyle,
    strokeWidth: style.strokeWidth,
    strokeStyle: style.strokeStyle,
    roughness: style.roughness,
    opacity: style.opacity,
    seed: randomInteger(),
    version: 1,
    versionNonce: randomInteger(),
    updated: Date.now(),
    isDeleted: false,
    groupIds: [],
    frameId: null,
    boundElements: null,
    link: null,
    locked: false,
    roundness:
      style.edges === "round" && type !== "text" && type !== "image" && type !== "freedraw"
        ? { type: type === "rectangle" || type === "diamond" ? 3 : 2 }
        : null,
    index: "",
  };
  if (type === "arrow" || type === "line") {
    e.points = [
      [0, 0],
      [0, 0],
    ];
    e.startBinding = null;
    e.endBinding = null;
    if (type === "arrow") {
      e.startArrowhead = style.startArrowhead;
      e.endArrowhead = style.endArrowhead;
      e.elbowed = style.arrowType === "elbow";
      if (style.arrowType !== "round") e.roundness = null;
    } else {
      e.roundness = null;
    }
  }
  if (type === "freedraw") {
    e.points = [[0, 0]];
    e.pressures = [];
    e.simulatePressure = true;
    e.strokeOptions = { variability: "variable", streamline: 0.5 };
  }
  if (type === "text") {
    e.text = "";
    e.originalText = "";
    e.fontSize = style.fontSize;
    e.fontFamily = style.fontFamily;
    e.textAlign = style.textAlign;
    e.verticalAlign = "top";
    e.containerId = null;
    e.lineHeight = 1.25;
    e.autoResize = true;
  }
  if (type === "image") {
    e.fileId = null;
    e.status = "pending";
    e.scale = [1, 1];
    e.crop = null;
  }
  return Object.assign(e, extra);
}

/** The stamp of a local change: version up by one, a new nonce, the time. */
export function stamped(e: Element, patch: Partial<Element>): Element {
  return {
    ...e,
    ...patch,
    version: e.version + 1,
    versionNonce: randomInteger(),
    updated: Date.now(),
  };
}
