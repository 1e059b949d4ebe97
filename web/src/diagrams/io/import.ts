import { DamagedSceneData, NoSceneData, isPng, sceneFromPng, sceneFromSvg } from "../scene/embed";
import { readSceneObject, SceneReadError } from "../scene/read";
import type { Element, FileData } from "../scene/types";

/**
 * Reading a file chosen for import, a pasted scene or a dropped file into elements and their
 * embedded images. Unknown element types are dropped here (`keepUnknown` off), tombstones too.
 */
export const IMPORT_ERRORS = {
  noScene:
    'That image has no diagram in it. Only an image exported with "Include scene data" can be edited again.',
  damaged: "The diagram in that image is damaged and can't be read.",
  empty: "That file has nothing to add.",
  notDiagram: "That file is not an Excalidraw diagram.",
  unreadable: "That file could not be read.",
  viewMode: "Turn off view mode to import a diagram.",
  tooBig: "That file is too big to import.",
} as const;

export class ImportError extends Error {}

/** The scene limit plus room for embedded images, each within the per-file limit. */
export const SCENE_LIMIT = 16 * 1024 * 1024;

export interface Imported {
  elements: Element[];
  files: Record<string, FileData>;
}

const SCENE_TYPES = ["excalidraw", "excalidraw/clipboard", "excalidraw-api/clipboard"];

export function importSceneText(text: string, maxImageBytes: number): Imported {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new ImportError(IMPORT_ERRORS.notDiagram);
  }
  const obj = parsed as { type?: unknown; files?: Record<string, { dataURL?: string }> };
  if (typeof obj !== "object" || obj === null || !SCENE_TYPES.includes(obj.type as string)) {
    throw new ImportError(IMPORT_ERRORS.notDiagram);
  }
  let imageBytes = 0;
  for (const f of Object.values(obj.files ?? {})) {
    const size = Math.floor(((f?.dataURL?.length ?? 0) * 3) / 4);
    if (size > maxImageBytes) throw new ImportError(IMPORT_ERRORS.tooBig);
    imageBytes += f?.dataURL?.length ?? 0;
  }
  if (text.length - imageBytes > SCENE_LIMIT) throw new ImportError(IMPORT_ERRORS.tooBig);
  try {
    const scene = readSceneObject(parsed);
    if (!scene.elements.length) throw new ImportError(IMPORT_ERRORS.empty);
    return { elements: scene.elements, files: scene.files };
  } catch (e) {
    if (e instanceof ImportError) throw e;
    if (e instanceof SceneReadError) throw new ImportError(IMPORT_ERRORS.notDiagram);
    throw new ImportError(IMPORT_ERRORS.unreadable);
  }
}

export async function importFile(
  file: Blob & { name?: string },
  maxImageBytes: number,
): Promise<Imported> {
  if (file.size > SCENE_LIMIT + 8 * Math.min(maxImageBytes, 64 * 1024 * 1024)) {
    throw new ImportError(IMPORT_ERRORS.tooBig);
  }
  let bytes: Uint8Array;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    throw new ImportError(IMPORT_ERRORS.unreadable);
  }
  const name = (file.name ?? "").toLowerCase();
  const fromImage = (read: () => string) => {
    try {
      return importSceneText(read(), maxImageBytes);
    } catch (e) {
      if (e instanceof NoSceneData) throw new ImportError(IMPORT_ERRORS.noScene);
      if (e instanceof DamagedSceneData) throw new ImportError(IMPORT_ERRORS.damaged);
      if (e instanceof ImportError && e.message === IMPORT_ERRORS.notDiagram) {
        throw new ImportError(IMPORT_ERRORS.damaged);
      }
      throw e;
    }
  };
  if (isPng(bytes)) return fromImage(() => sceneFromPng(bytes));
  const text = new TextDecoder().decode(bytes);
  if (
    file.type === "image/svg+xml" ||
    name.endsWith(".svg") ||
    /^\s*(<\?xml[^>]*>\s*)?<svg[\s>]/.test(text)
  ) {
    return fromImage(() => sceneFromSvg(text));
  }
  if (file.type.startsWith("image/")) throw new ImportError(IMPORT_ERRORS.noScene);
  return importSceneText(text, maxImageBytes);
}
