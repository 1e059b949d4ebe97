// A small page that drives the worker the way the graph page does: it
// transfers the canvas, sends "init", paces "tick"s with at most two
// unacknowledged, and records every message from the worker. The browser
// test and the benchmark call the functions it puts on window.

import type { FromWorker, Palette, ToWorker } from "../src/protocol.js";
import { prepareGraph, testGraph, type GeneratorName } from "../src/test-graphs.js";

const palette: Palette = ["#4a95f2", "#8a8f98", "#1b1d22", "#6b7280", "#ffffff"];
const received: FromWorker[] = [];
const waiters: { type: string; resolve: (m: FromWorker) => void }[] = [];
let worker: Worker | null = null;
let unacked = 0;
let running = false;

function onMessage(m: FromWorker): void {
  received.push(m);
  if (m.type === "ack") unacked = Math.max(0, unacked - 1);
  for (let k = 0; k < waiters.length; k++) {
    if (waiters[k].type === m.type || (m.type === "error" && waiters[k].type !== "error")) {
      waiters.splice(k, 1)[0].resolve(m);
      k--;
    }
  }
}

function send(m: ToWorker, transfer: Transferable[] = []): void {
  worker!.postMessage(m, transfer);
}

function next(type: string): Promise<FromWorker> {
  return new Promise((resolve) => waiters.push({ type, resolve }));
}

function loop(): void {
  if (!running) return;
  if (unacked < 2) {
    unacked++;
    send({ type: "tick", now: performance.now(), frameMs: 16.7, hidden: false });
  }
  requestAnimationFrame(loop);
}

const api = {
  /** Starts the worker; resolves with "backend" or "error". */
  async start(): Promise<FromWorker> {
    const canvas = document.getElementById("graph") as HTMLCanvasElement;
    const offscreen = canvas.transferControlToOffscreen();
    worker = new Worker(new URL("./worker.js", import.meta.url), { type: "module" });
    worker.onmessage = (e) => onMessage(e.data as FromWorker);
    worker.onerror = (e) =>
      onMessage({ type: "error", reason: "failed", message: String(e.message) });
    const ready = next("backend");
    send({ type: "init", canvas: offscreen, width: 800, height: 600, dpr: 1, palette }, [
      offscreen,
    ]);
    const answer = await ready;
    // See Engine.setOffscreen: frames are looked at through captures.
    if (answer.type === "backend") send({ type: "debug:offscreen", on: true });
    return answer;
  },
  /** Loads a test graph; returns the prepared graph's counts and ids. */
  load(k: number, generator: GeneratorName, count: number, settleMs = 0, layout = "", mode = "") {
    const g = testGraph(k, generator, count);
    const graph = prepareGraph(g.notes, g.edges, g.tagColors);
    send({ type: "setGraph", graph, options: { resetView: true, settleMs } });
    if (layout) send({ type: "layout", layout, nodeScale: 1 });
    if (mode === "2d" || mode === "3d") send({ type: "mode", mode });
    return { nodes: graph.nodes.length, links: graph.links.length };
  },
  async ticks(count: number, read: boolean) {
    const done = next("debug:ticked");
    send({ type: "debug:ticks", count, read });
    const m = (await done) as Extract<FromWorker, { type: "debug:ticked" }>;
    return { positions: m.positions ? Array.from(m.positions) : null, ms: m.ms };
  },
  async cpuPositions() {
    const done = next("debug:cpuPositions");
    send({ type: "debug:cpuPositions" });
    const m = (await done) as Extract<FromWorker, { type: "debug:cpuPositions" }>;
    return Array.from(m.positions);
  },
  async nodeScreen(id: string) {
    const done = next("debug:nodeScreen");
    send({ type: "debug:nodeScreen", id });
    return ((await done) as Extract<FromWorker, { type: "debug:nodeScreen" }>).point;
  },
  /** A capture of the whole canvas as PNG bytes (an array of numbers), or null. */
  async capture(): Promise<number[] | null> {
    const done = next("captured");
    send({
      type: "capture",
      rect: { x: 0, y: 0, width: 800, height: 600 },
      scale: 1,
      font: "sans-serif",
    });
    const m = (await done) as Extract<FromWorker, { type: "captured" }>;
    return m.blob ? Array.from(new Uint8Array(await m.blob.arrayBuffer())) : null;
  },
  send,
  next,
  received: () => received.map((m) => ({ ...m })),
  run(on: boolean) {
    running = on;
    if (on) requestAnimationFrame(loop);
  },
};

(window as unknown as { graph: typeof api }).graph = api;
