// The graph settings under `notes.graph` in the account settings: reading them with their
// defaults, and what the quality preset makes of them for the engine.
import type { GraphEffects } from "./engine";

export type GraphView = "3d" | "2d";
export type GraphQuality = "fastest" | "balanced" | "best" | "custom";

/** The nine effect switches, in the order the settings form lists them. */
export const effectKeys = [
  "gradientLines",
  "animatedLines",
  "nodeHighlights",
  "glowAllLines",
  "floorGrid",
  "labels",
  "idleMotion",
  "buildAnimation",
  "hud",
] as const satisfies readonly (keyof GraphEffects)[];

export interface GraphSettings extends GraphEffects {
  defaultView: GraphView;
  quality: GraphQuality;
  /** Percent of the standard node size: 10 to 300 in steps of 10. */
  nodeSize: number;
}

export const NODE_SIZE_MIN = 10;
export const NODE_SIZE_MAX = 300;
export const NODE_SIZE_STEP = 10;

export const graphSettingsDefaults: GraphSettings = {
  defaultView: "3d",
  quality: "best",
  nodeSize: 100,
  gradientLines: true,
  animatedLines: true,
  nodeHighlights: true,
  glowAllLines: false,
  floorGrid: true,
  labels: true,
  idleMotion: true,
  buildAnimation: true,
  hud: true,
};

const qualities: readonly GraphQuality[] = ["fastest", "balanced", "best", "custom"];

/** The stored `notes.graph` object read member by member: anything unusable takes its default. */
export function readGraphSettings(stored: unknown): GraphSettings {
  const s = (stored && typeof stored === "object" ? stored : {}) as Record<string, unknown>;
  const out: GraphSettings = { ...graphSettingsDefaults };
  if (s.defaultView === "3d" || s.defaultView === "2d") out.defaultView = s.defaultView;
  if (qualities.includes(s.quality as GraphQuality)) out.quality = s.quality as GraphQuality;
  if (typeof s.nodeSize === "number" && Number.isFinite(s.nodeSize)) {
    out.nodeSize = clampNodeSize(s.nodeSize);
  }
  for (const key of effectKeys) {
    if (typeof s[key] === "boolean") out[key] = s[key];
  }
  return out;
}

/** A node size on the slider's grid: 10 to 300 in steps of 10. */
export function clampNodeSize(value: number): number {
  const stepped = Math.round(value / NODE_SIZE_STEP) * NODE_SIZE_STEP;
  return Math.min(NODE_SIZE_MAX, Math.max(NODE_SIZE_MIN, stepped));
}

export interface EngineLook {
  lite: boolean;
  effects: GraphEffects;
}

/** The nine switches, each set by `on`. */
const effectsWith = (on: (key: (typeof effectKeys)[number]) => boolean) =>
  Object.fromEntries(effectKeys.map((k) => [k, on(k)])) as unknown as GraphEffects;

const allOn = effectsWith(() => true);

/**
 * What the quality preset hands the engine. Fastest: lite, every effect off but the readout;
 * Balanced: no glow on every line, no animated lines, no idle motion; Best: everything but the
 * glow on every line; Custom: the nine switches as stored.
 */
export function engineLook(settings: GraphSettings): EngineLook {
  switch (settings.quality) {
    case "fastest":
      return { lite: true, effects: effectsWith((k) => k === "hud") };
    case "balanced":
      return {
        lite: false,
        effects: { ...allOn, glowAllLines: false, animatedLines: false, idleMotion: false },
      };
    case "best":
      return { lite: false, effects: { ...allOn, glowAllLines: false } };
    case "custom":
      return { lite: false, effects: effectsWith((k) => settings[k]) };
  }
}
