import { readKey, removeKey, tryWriteKey, readJson, writeJson } from "../../lib/core/storage";
import { mergeElements, mergeUnknown } from "../scene/merge";
import { readScene } from "../scene/read";
import { writeScene } from "../scene/write";
import type { Scene, ViewState } from "../scene/types";

/**
 * What a diagram keeps on the device: the unsaved record ("quorvantis:diagrams:unsaved:" and
 * the id: `at` and `scene`) while a save is pending, and the view per diagram.
 *
 * Several tabs of one diagram share one unsaved record, so a write merges into what is there
 * (this tab's elements over the record's), and a tab removes the record only when everything in
 * it is already in what that tab saved; another tab's newer edits stay.
 */
const unsavedKey = (id: string) => `quorvantis:diagrams:unsaved:${id}`;
const VIEWS_KEY = "quorvantis:diagrams:views";
const VIEWS_KEPT = 50;

interface UnsavedRecord {
  at: number;
  scene: string;
}

function readRecord(id: string): UnsavedRecord | null {
  const text = readKey(unsavedKey(id));
  if (!text) return null;
  try {
    const r = JSON.parse(text) as UnsavedRecord;
    return typeof r.scene === "string" ? r : null;
  } catch {
    return null;
  }
}

/** The unsaved scene text, if any (it may be damaged: the reader decides). */
export function readUnsaved(id: string): string | null {
  return readRecord(id)?.scene ?? null;
}

/** Writes this tab's scene merged over the record; false when the device refused it. */
export function writeUnsaved(id: string, sceneText: string): boolean {
  let text = sceneText;
  const existing = readRecord(id);
  if (existing) {
    try {
      const theirs = readScene(existing.scene, { tombstones: true, keepUnknown: true });
      const mine = readScene(sceneText, { tombstones: true, keepUnknown: true });
      const merged: Scene = {
        ...mine,
        elements: mergeElements(mine.elements, theirs.elements),
        unknown: mergeUnknown(mine.unknown, theirs.unknown),
      };
      text = writeScene(merged);
    } catch {
      /* a damaged record is replaced */
    }
  }
  return tryWriteKey(unsavedKey(id), JSON.stringify({ at: Date.now(), scene: text }));
}

/** Removes the record unless it holds an element newer than the saved scene has. */
export function clearUnsaved(id: string, savedText: string): void {
  const existing = readRecord(id);
  if (!existing) return;
  try {
    const record = readScene(existing.scene, { tombstones: true, keepUnknown: true });
    const saved = readScene(savedText, { tombstones: true, keepUnknown: true });
    const versions = new Map(saved.elements.map((e) => [e.id, e.version]));
    const savedUnknown = new Set(saved.unknown.map((u) => u.id));
    const newer =
      record.elements.some(
        (e) => (versions.get(e.id) ?? 0) < e.version && !(e.isDeleted && !versions.has(e.id)),
      ) || record.unknown.some((u) => !savedUnknown.has(u.id));
    if (newer) return;
  } catch {
    /* a damaged record goes */
  }
  removeKey(unsavedKey(id));
}

export function dropUnsaved(id: string): void {
  removeKey(unsavedKey(id));
}

type Views = Record<string, ViewState & { at: number }>;

export function readView(id: string): ViewState | null {
  const v = readJson<Views>(VIEWS_KEY, {})[id];
  if (!v || typeof v.zoom !== "number") return null;
  return { scrollX: v.scrollX, scrollY: v.scrollY, zoom: v.zoom, grid: !!v.grid };
}

export function writeView(id: string, view: ViewState): void {
  const all = readJson<Views>(VIEWS_KEY, {});
  all[id] = { ...view, at: Date.now() };
  const kept = Object.entries(all)
    .sort((a, b) => b[1].at - a[1].at)
    .slice(0, VIEWS_KEPT);
  writeJson(VIEWS_KEY, Object.fromEntries(kept));
}
