// A page that runs the graph controller on a test graph, for the browser
// suite: it records the controller's callbacks and warnings on window.
import { GraphController } from "../src/controller.js";
import type { ToWorker } from "../src/protocol.js";
import { prepareGraph, testGraph } from "../src/test-graphs.js";

const log: { kind: string; value: unknown }[] = [];
const warn = console.warn.bind(console);
console.warn = (...args: unknown[]) => {
  log.push({ kind: "warn", value: args.join(" ") });
  warn(...args);
};
let workers = 0;
const RealWorker = window.Worker;
// Headless SwiftShader loses the device once a canvas texture is drawn (see
// Engine.setOffscreen): the worker draws into a texture of its own from the start.
window.Worker = class extends RealWorker {
  constructor(url: string | URL, options?: WorkerOptions) {
    super(url, options);
    workers++;
  }
  postMessage(message: ToWorker, transfer?: Transferable[] | StructuredSerializeOptions): void {
    super.postMessage(message, transfer as Transferable[]);
    if (message.type === "init") super.postMessage({ type: "debug:offscreen", on: true });
  }
} as typeof Worker;

const host = document.getElementById("host")!;
const controller = new GraphController({
  host,
  canvas: document.getElementById("graph") as HTMLCanvasElement,
  readPalette: () => ["#4a95f2", "#8a8f98", "#1b1d22", "#6b7280", "#ffffff"],
  onBuilding: (b) => log.push({ kind: "building", value: b }),
  onOpen: (id) => log.push({ kind: "open", value: id }),
  onHover: (id) => log.push({ kind: "hover", value: id }),
  workerUrl: new URL("./worker.js", import.meta.url),
});
const g = testGraph(120, "wiki", 0);
controller.setEffects({
  gradientLines: true,
  animatedLines: true,
  nodeHighlights: true,
  glowAllLines: false,
  floorGrid: true,
  labels: true,
  idleMotion: true,
  buildAnimation: true,
  hud: true,
});
controller.setGraph(prepareGraph(g.notes, g.edges, g.tagColors), { resetView: true });

(window as unknown as Record<string, unknown>).graphPage = {
  log,
  workers: () => workers,
  fallback: () => controller.fallback?.textContent ?? null,
  hud: () => host.querySelector(".notes-graph-hud")?.textContent ?? "",
  canvasRole: () => host.querySelector("canvas")?.getAttribute("role") ?? null,
};
