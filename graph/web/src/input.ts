// Input recognition helpers of the graph controller, free of the DOM so they
// can be tested alone: message coalescing, taps and double taps, pinches,
// keyboard commands and the performance readout's text.

import type { ToWorker } from "./protocol.js";

type PointerMessage = Extract<ToWorker, { type: "pointer" }>;
type GestureMessage = Extract<ToWorker, { type: "gesture" }>;

/**
 * Holds back moves and pinch steps until the next frame or the next other
 * message: consecutive moves from one source replace each other, consecutive
 * pinch steps add their movements and multiply their scales.
 */
export class Coalescer {
  private held: { source: string; message: PointerMessage | GestureMessage } | null = null;
  constructor(private readonly send: (m: ToWorker) => void) {}

  move(source: string, m: PointerMessage): void {
    if (this.held && (this.held.source !== source || this.held.message.type !== "pointer")) {
      this.flush();
    }
    this.held = { source, message: m };
  }

  pinch(m: GestureMessage): void {
    const h = this.held;
    if (h && h.message.type === "gesture") {
      const g = h.message;
      this.held = {
        source: "pinch",
        message: { ...m, dx: g.dx + m.dx, dy: g.dy + m.dy, scale: g.scale * m.scale },
      };
      return;
    }
    this.flush();
    this.held = { source: "pinch", message: m };
  }

  /** Any other message: the held one goes first. */
  other(m: ToWorker): void {
    this.flush();
    this.send(m);
  }

  flush(): void {
    const h = this.held;
    this.held = null;
    if (h) this.send(h.message);
  }
}

export interface TapResult {
  tap: boolean;
  doubleTap: boolean;
}

/** A tap lasts at most 300 ms and moves at most 10 px; a double tap follows one within 300 ms and 30 px. */
export class TapTracker {
  private last: { time: number; x: number; y: number } | null = null;

  finish(start: number, end: number, moved: number, x: number, y: number): TapResult {
    const tap = end - start <= 300 && moved <= 10;
    if (!tap) return { tap: false, doubleTap: false };
    const prev = this.last;
    const doubleTap = !!prev && end - prev.time <= 300 && Math.hypot(x - prev.x, y - prev.y) <= 30;
    this.last = doubleTap ? null : { time: end, x, y };
    return { tap, doubleTap };
  }
}

/** The two fingers of a pinch: each change gives the midpoint's movement and the spread's ratio. */
export class Pinch {
  private mid: [number, number];
  private spread: number;
  constructor(a: [number, number], b: [number, number]) {
    this.mid = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
    this.spread = Math.max(1, Math.hypot(a[0] - b[0], a[1] - b[1]));
  }

  step(a: [number, number], b: [number, number]): GestureMessage | null {
    const mid: [number, number] = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
    const spread = Math.max(1, Math.hypot(a[0] - b[0], a[1] - b[1]));
    const dx = mid[0] - this.mid[0];
    const dy = mid[1] - this.mid[1];
    const scale = spread / this.spread;
    this.mid = mid;
    this.spread = spread;
    if (dx === 0 && dy === 0 && scale === 1) return null;
    return { type: "gesture", x: mid[0], y: mid[1], dx, dy, scale };
  }
}

export interface KeyInput {
  key: string;
  altKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  isComposing: boolean;
}

export type KeyAction =
  { kind: "send"; message: ToWorker } | { kind: "blur" } | { kind: "swallow" } | { kind: "ignore" };

/** The graph's keys, about the centre (cx, cy) of the host. */
export function keyAction(e: KeyInput, building: boolean, cx: number, cy: number): KeyAction {
  if (e.altKey || e.ctrlKey || e.metaKey || e.isComposing) return { kind: "ignore" };
  if (e.key === "Escape") return { kind: "blur" };
  const pan = (dx: number, dy: number): KeyAction => ({
    kind: "send",
    message: { type: "gesture", x: cx, y: cy, dx, dy, scale: 1 },
  });
  const wheel = (deltaY: number): KeyAction => ({
    kind: "send",
    message: { type: "pointer", kind: "wheel", x: cx, y: cy, timeStamp: performance.now(), deltaY },
  });
  let action: KeyAction;
  switch (e.key) {
    case "ArrowLeft":
      action = pan(48, 0);
      break;
    case "ArrowRight":
      action = pan(-48, 0);
      break;
    case "ArrowUp":
      action = pan(0, 48);
      break;
    case "ArrowDown":
      action = pan(0, -48);
      break;
    case "+":
    case "=":
      action = wheel(-200);
      break;
    case "-":
    case "_":
      action = wheel(200);
      break;
    case "Home":
      action = { kind: "send", message: { type: "resetView" } };
      break;
    default:
      return { kind: "ignore" };
  }
  return building ? { kind: "swallow" } : action;
}

/** "<fps> fps · <ms> ms · <memory> · <nodes> nodes · <links> links". */
export function hudText(
  ms: number,
  bytes: number | undefined,
  nodes: number,
  links: number,
): string {
  const parts = [`${Math.round(1000 / Math.max(1, ms))} fps`, `${ms.toFixed(1)} ms`];
  if (bytes !== undefined && Number.isFinite(bytes)) {
    parts.push(
      bytes >= 1073741824
        ? `${(bytes / 1073741824).toFixed(2)} GB`
        : `${Math.round(bytes / 1048576)} MB`,
    );
  }
  parts.push(`${nodes} nodes`, `${links} links`);
  return parts.join(" · ");
}

/** The moving average of the frame time: new = old + (sample - old) x 0.05, samples at most 250 ms. */
export function nextFrameMs(average: number, sample: number): number {
  return average + (Math.min(250, Math.max(0, sample)) - average) * 0.05;
}

/** The fallback texts by reason. */
export const fallbackTexts: Record<"unsupported" | "lost" | "failed", string> = {
  unsupported: "Graph unavailable — this browser can't run the WebGPU renderer.",
  lost: "Graph stopped — the graphics device was lost. Reload the page to try again.",
  failed: "Graph stopped — the renderer hit an error. Reload the page to try again.",
};
export const fallbackSuffix =
  " The notes it shows are still listed for keyboard and screen readers.";
