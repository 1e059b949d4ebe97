import { ZOOM_MAX, ZOOM_MIN, type ViewState } from "../scene/types";

/**
 * The view transform: a scene point p shows at screen position (p + scroll) × zoom, so a
 * screen position s maps back to s ÷ zoom − scroll.
 */
export interface Vec {
  x: number;
  y: number;
}

export const toScreen = (p: Vec, v: ViewState): Vec => ({
  x: (p.x + v.scrollX) * v.zoom,
  y: (p.y + v.scrollY) * v.zoom,
});

export const toScene = (s: Vec, v: ViewState): Vec => ({
  x: s.x / v.zoom - v.scrollX,
  y: s.y / v.zoom - v.scrollY,
});

export const clampZoom = (z: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, z));

/** Zooms keeping the scene point under the pointer (screen coordinates) where it is. */
export function zoomAround(v: ViewState, pointer: Vec, zoom: number): ViewState {
  const z = clampZoom(zoom);
  return {
    ...v,
    zoom: z,
    scrollX: pointer.x / z - (pointer.x / v.zoom - v.scrollX),
    scrollY: pointer.y / z - (pointer.y / v.zoom - v.scrollY),
  };
}

/** Panning by a screen distance. */
export const panBy = (v: ViewState, dx: number, dy: number): ViewState => ({
  ...v,
  scrollX: v.scrollX + dx / v.zoom,
  scrollY: v.scrollY + dy / v.zoom,
});
