// The messages between the graph page and its worker.

import type { PreparedGraph } from "./test-graphs.js";

export interface GraphEffects {
  gradientLines: boolean;
  animatedLines: boolean;
  nodeHighlights: boolean;
  glowAllLines: boolean;
  floorGrid: boolean;
  labels: boolean;
  idleMotion: boolean;
  buildAnimation: boolean;
  hud: boolean;
}

/** Accent, mid, ink, muted, surface: CSS colours. */
export type Palette = [string, string, string, string, string];

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface WipeTimeline {
  start: number;
  duration: number;
  delay: number;
  easings: string[];
  width: number;
  left: number;
  direction?: 1 | -1;
}

export type ToWorker =
  | {
      type: "init";
      canvas: OffscreenCanvas;
      width: number;
      height: number;
      dpr: number;
      palette: Palette;
    }
  | { type: "tick"; now: number; frameMs: number; bytes?: number; hidden: boolean }
  | { type: "resize"; width: number; height: number; dpr: number }
  | { type: "palette"; palette: Palette; wipe: boolean }
  | { type: "wipe"; description: WipeTimeline }
  | { type: "wipeEnd" }
  | { type: "effects"; effects: GraphEffects; lite: boolean; calm: boolean; reducedMotion: boolean }
  | { type: "mode"; mode: "2d" | "3d" }
  | { type: "layout"; layout: string; nodeScale: number }
  | {
      type: "setGraph";
      graph: PreparedGraph;
      options: { resetView?: boolean; fresh?: number; settleMs?: number };
    }
  | { type: "play" }
  | { type: "skip" }
  | { type: "reveal"; count: number }
  | { type: "orbit"; yaw: number; pitch: number }
  | { type: "resetView" }
  | {
      type: "pointer";
      kind: string;
      x: number;
      y: number;
      timeStamp: number;
      alt?: boolean;
      deltaY?: number;
    }
  | { type: "gesture"; x: number; y: number; dx: number; dy: number; scale: number }
  | { type: "panMode"; on: boolean }
  | { type: "highlight"; id: string | null }
  | { type: "capture"; rect: Rect; scale: number; font: string }
  | { type: "destroy" }
  // Test and benchmark hooks: run ticks at once and read the positions back;
  // the screen point of a node.
  | { type: "debug:ticks"; count: number; read: boolean }
  | { type: "debug:nodeScreen"; id: string }
  | { type: "debug:offscreen"; on: boolean }
  | { type: "debug:cpuPositions" };

export type FromWorker =
  | { type: "backend"; backend: "gpu" }
  | { type: "ack"; tick: number }
  | { type: "hud"; ms: number; bytes?: number; nodes: number; links: number }
  | { type: "hover"; id: string | null }
  | { type: "open"; id: string }
  | { type: "building"; building: boolean }
  | { type: "captured"; blob: Blob | null }
  | { type: "error"; reason: "unsupported" | "lost" | "failed"; message: string }
  | { type: "debug:ticked"; positions: Float32Array | null; ms: number }
  | { type: "debug:nodeScreen"; point: [number, number] | null }
  | { type: "debug:cpuPositions"; positions: Float32Array };
