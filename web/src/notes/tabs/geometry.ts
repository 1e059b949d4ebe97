import type { Edge } from "./types";

/** Within this share of a group's width or height from an edge, a drop splits there. */
export const EDGE_ZONE = 0.22;

export type DropZone = Edge | "center";

/** The drop index over a tab bar: how many tab centres lie left of the pointer. */
export function dropIndex(centres: readonly number[], x: number): number {
  return centres.filter((c) => c < x).length;
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The zone under the pointer over a group's body: the nearest edge within the zone, else centre. */
export function dropZone(box: Box, x: number, y: number): DropZone {
  if (!(box.width > 0) || !(box.height > 0)) return "center";
  const fx = (x - box.left) / box.width;
  const fy = (y - box.top) / box.height;
  const near: [Edge, number][] = [
    ["left", fx],
    ["right", 1 - fx],
    ["top", fy],
    ["bottom", 1 - fy],
  ];
  near.sort((a, b) => a[1] - b[1]);
  const [edge, d] = near[0]!;
  return d <= EDGE_ZONE ? edge : "center";
}
