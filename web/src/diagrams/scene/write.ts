import { TOMBSTONE_LIFE_MS, type Element, type FileData, type Scene } from "./types";

/**
 * Writing a scene: elements in order, with unknown-type elements written back as they came,
 * deleted elements older than 24 hours (after their `updated`) left out, and hand-drawn text
 * (family 1) written as family 5.
 */
export interface WriteOptions {
  now?: number;
  /** Embedded image data (exports and the clipboard); the stored scene has none. */
  files?: Record<string, FileData>;
  /** Images still uploading are left out of what is saved. */
  skipPending?: boolean;
}

export function elementJson(e: Element): Record<string, unknown> {
  const out: Record<string, unknown> = { ...e };
  if (e.type === "text") out.fontFamily = e.fontFamily === 1 ? 5 : e.fontFamily;
  return out;
}

export function keptForSaving(e: Element, now: number): boolean {
  return !(e.isDeleted && now - e.updated > TOMBSTONE_LIFE_MS);
}

export function sceneJson(scene: Scene, options: WriteOptions = {}): Record<string, unknown> {
  const now = options.now ?? Date.now();
  const elements: Record<string, unknown>[] = [];
  for (const e of scene.elements) {
    if (!keptForSaving(e, now)) continue;
    if (options.skipPending && e.type === "image" && e.status === "pending") continue;
    elements.push(elementJson(e));
  }
  for (const u of scene.unknown) elements.push(u.raw);
  const appState: Record<string, unknown> = {
    scrollX: scene.view.scrollX,
    scrollY: scene.view.scrollY,
    zoom: { value: scene.view.zoom },
    currentItem: { ...scene.style },
  };
  if (scene.view.grid) {
    appState.gridModeEnabled = true;
    appState.gridSize = 20;
    appState.gridStep = 5;
  }
  return {
    type: "excalidraw",
    version: 2,
    source: "quorvantis",
    elements,
    appState,
    files: options.files ?? {},
  };
}

export function writeScene(scene: Scene, options: WriteOptions = {}): string {
  return JSON.stringify(sceneJson(scene, options));
}
