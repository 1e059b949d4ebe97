// The dedicated worker that hosts the engine: it owns the offscreen canvas,
// answers the page's messages and draws one frame per "tick".

import { ColorParser } from "./colors.js";
import { easeAll } from "./easing.js";
import { Engine, type GraphLoad, type LayoutName } from "./engine.js";
import type { FromWorker, GraphEffects, Palette, ToWorker, WipeTimeline } from "./protocol.js";

const wasmUrl = new URL("./quorvantis-graph.wasm", import.meta.url);
const post = (m: FromWorker, transfer: Transferable[] = []) =>
  (self as unknown as Worker).postMessage(m, transfer);

let engine: Engine | null = null;
let creating = false;
let destroyAfterCreate = false;
let failed = false;
const queue: ToWorker[] = [];
let canvas: OffscreenCanvas | null = null;
let colors: ColorParser | null = null;
let textureLimit = 8192;
let cssWidth = 0;
let cssHeight = 0;
let dpr = 1;
let palette: Palette = ["#4a95f2", "#8a8f98", "#1b1d22", "#6b7280", "#ffffff"];
let wipe: WipeTimeline | null = null;
let ticks = 0;
let capturing = false;
let lastBuilding = false;
let lastHover: string | null = null;
let lastHud = 0;
let hudMs = 16.7;
let hudBytes: number | undefined;
let warnedGraph = false;
// The engine runs on the page's animation clock (the ticks' "now"); messages
// without a time of their own use the worker's clock moved onto it.
let clockOffset = 0;
const pageNow = () => performance.now() + clockOffset;

function fail(reason: "unsupported" | "lost" | "failed", message: string): void {
  if (failed) return;
  failed = true;
  post({ type: "error", reason, message });
}

/** Canvas pixels: CSS size x ratio, scaled down to the device's texture limit. */
function sizeCanvas(): void {
  if (!canvas) return;
  let a = dpr;
  const longest = Math.max(cssWidth, cssHeight) * dpr;
  if (longest > textureLimit) a = (dpr * textureLimit) / longest;
  canvas.width = Math.max(1, Math.min(textureLimit, Math.round(cssWidth * a)));
  canvas.height = Math.max(1, Math.min(textureLimit, Math.round(cssHeight * a)));
  engine?.resize(cssWidth, cssHeight, a);
  engine?.setOffscreenSize();
}

function paletteFloats(p: Palette): Float32Array {
  const out = new Float32Array(20);
  p.forEach((c, k) => out.set(colors!.parse(c), 4 * k));
  return out;
}

function graphLoad(message: Extract<ToWorker, { type: "setGraph" }>): GraphLoad {
  const { graph, options } = message;
  const index = new Map<string, number>();
  graph.nodes.forEach((n, i) => index.set(n.id, i));
  const n = graph.nodes.length;
  const degrees = new Float32Array(n);
  const rgba = new Float32Array(4 * n);
  graph.nodes.forEach((node, i) => {
    degrees[i] = node.degree;
    rgba.set(node.color ? colors!.parse(node.color) : [0, 0, 0, 0], 4 * i);
  });
  const pairs: number[] = [];
  let skipped = 0;
  let example = "";
  for (const link of graph.links) {
    const s = index.get(link.source);
    const t = index.get(link.target);
    if (s === undefined || t === undefined) {
      if (skipped++ === 0) example = `${link.source} -> ${link.target}`;
      continue;
    }
    pairs.push(s, t);
  }
  if (skipped > 0 && !warnedGraph) {
    warnedGraph = true;
    console.warn(
      `graph: skipped ${skipped} link(s) with an endpoint not in the node list, e.g. ${example}`,
    );
  }
  return {
    ids: graph.nodes.map((x) => x.id),
    titles: graph.nodes.map((x) => x.title),
    degrees,
    colors: rgba,
    pairs: new Uint32Array(pairs),
    settleMs: options.settleMs ?? 0,
    fresh: options.fresh,
    resetView: options.resetView ?? false,
  };
}

/** The wipe's edge in CSS pixels from the canvas's left at time now. */
function wipeEdge(now: number): number {
  if (!wipe) return Infinity;
  const t = (now - wipe.start - wipe.delay) / Math.max(wipe.duration, 1);
  if (t <= 0) return -Infinity;
  if (t >= 1) return Infinity;
  // The new theme is revealed from the screen's left edge.
  return easeAll(wipe.easings, t) * wipe.width - wipe.left;
}

function effectsOf(e: GraphEffects) {
  return {
    gradientLines: e.gradientLines,
    animatedLines: e.animatedLines,
    nodeHighlights: e.nodeHighlights,
    glowAllLines: e.glowAllLines,
    floorGrid: e.floorGrid,
    labels: e.labels,
    idleMotion: e.idleMotion,
    buildAnimation: e.buildAnimation,
  };
}

async function create(m: Extract<ToWorker, { type: "init" }>): Promise<void> {
  creating = true;
  canvas = m.canvas;
  cssWidth = m.width;
  cssHeight = m.height;
  dpr = m.dpr || 1;
  palette = m.palette;
  sizeCanvas();
  try {
    engine = await Engine.create(canvas, cssWidth, cssHeight, "spring", 1, wasmUrl);
  } catch (error) {
    creating = false;
    const text = error instanceof Error ? error.message : String(error);
    fail(/adapter:|surface:/.test(text) ? "unsupported" : "failed", text);
    return;
  }
  creating = false;
  if (destroyAfterCreate) {
    engine.destroy();
    engine = null;
    queue.length = 0;
    return;
  }
  textureLimit = engine.maxTextureDimension;
  sizeCanvas();
  colors = ColorParser.create();
  if (!colors) {
    fail("failed", "no 2d context for color parsing");
    return;
  }
  engine.setPalette(paletteFloats(palette), false);
  post({ type: "backend", backend: "gpu" });
  for (const queued of queue.splice(0)) handle(queued);
}

async function capture(m: Extract<ToWorker, { type: "capture" }>): Promise<void> {
  if (!engine || !canvas) return post({ type: "captured", blob: null });
  capturing = true;
  const scale = Math.min(m.scale, textureLimit / Math.max(cssWidth, cssHeight, 1));
  try {
    canvas.width = Math.round(cssWidth * scale);
    canvas.height = Math.round(cssHeight * scale);
    engine.resize(cssWidth, cssHeight, scale);
    engine.setWipe(Infinity);
    const picture = await createImageBitmap(await engine.drawPixels(pageNow()));
    const out = new OffscreenCanvas(
      Math.round(m.rect.width * scale),
      Math.round(m.rect.height * scale),
    );
    const ctx = out.getContext("2d")!;
    ctx.fillStyle = palette[4];
    ctx.fillRect(0, 0, out.width, out.height);
    const sx = m.rect.x * scale;
    const sy = m.rect.y * scale;
    ctx.drawImage(picture, sx, sy, out.width, out.height, 0, 0, out.width, out.height);
    picture.close();
    drawWordmark(ctx, out.height, scale, m.font);
    const blob = await out.convertToBlob({ type: "image/png" });
    post({ type: "captured", blob });
  } catch (error) {
    post({ type: "captured", blob: null });
    fail("failed", error instanceof Error ? error.message : String(error));
  } finally {
    capturing = false;
    sizeCanvas();
  }
}

function drawWordmark(
  ctx: OffscreenCanvasRenderingContext2D,
  height: number,
  scale: number,
  font: string,
): void {
  const u = 17 * scale;
  const margin = 14 * scale;
  const [r, g, b] = colors!.parse(palette[4]);
  const dark = 0.299 * r + 0.587 * g + 0.114 * b < 0.5;
  const ink = colors!.parse(palette[2]);
  const inkCss = (alpha: number) =>
    `rgba(${Math.round(ink[0] * 255)}, ${Math.round(ink[1] * 255)}, ${Math.round(ink[2] * 255)}, ${alpha})`;
  (ctx as unknown as { letterSpacing: string }).letterSpacing = `${-0.03 * u}px`;
  ctx.textBaseline = "alphabetic";
  ctx.font = `600 ${u}px ${font}`;
  ctx.fillStyle = inkCss(0.7);
  const base = height - margin;
  ctx.fillText("Become Quorvantis.", margin, base);
  const nameBase = base - 1.25 * u;
  ctx.font = `800 ${u}px ${font}`;
  const first = "Q";
  const rest = "uorvantis";
  ctx.save();
  ctx.translate(margin, nameBase);
  ctx.transform(1, 0, -Math.tan((10 * Math.PI) / 180), 1, 0, 0);
  ctx.fillStyle = dark ? "#4a95f2" : "#1e79ec";
  ctx.fillText(first, 0, 0);
  const w = ctx.measureText(first).width;
  ctx.beginPath();
  ctx.roundRect(0, 0.18 * u, w * 0.8, 0.12 * u, 0.06 * u);
  ctx.fill();
  ctx.restore();
  ctx.fillStyle = inkCss(0.9);
  ctx.fillText(rest, margin + w + 0.04 * u, nameBase);
}

function handle(m: ToWorker): void {
  if (failed) return;
  if (!engine) {
    if (m.type === "init" && !creating) void create(m);
    else if (m.type === "destroy") {
      if (creating) destroyAfterCreate = true;
      queue.length = 0;
    } else queue.push(m);
    return;
  }
  const now = pageNow();
  switch (m.type) {
    case "tick": {
      clockOffset = m.now - performance.now();
      post({ type: "ack", tick: ++ticks });
      hudMs = m.frameMs;
      hudBytes = m.bytes;
      if (capturing) return;
      if (wipe) engine.setWipe(wipeEdge(now));
      const out = engine.frame(m.now, m.hidden);
      const fault = engine.fault();
      if (fault) return fail("lost", fault);
      if (out.building !== lastBuilding)
        post({ type: "building", building: (lastBuilding = out.building) });
      if (out.hover !== lastHover) post({ type: "hover", id: (lastHover = out.hover) });
      if (m.now - lastHud > 250) {
        lastHud = m.now;
        post({ type: "hud", ms: hudMs, bytes: hudBytes, nodes: out.nodes, links: out.links });
      }
      return;
    }
    case "resize":
      cssWidth = m.width;
      cssHeight = m.height;
      dpr = m.dpr || 1;
      return sizeCanvas();
    case "palette":
      palette = m.palette;
      return engine.setPalette(paletteFloats(palette), m.wipe);
    case "wipe":
      wipe = m.description;
      return;
    case "wipeEnd":
      wipe = null;
      engine.endWipe();
      engine.frame(now, false);
      return;
    case "effects":
      return engine.setEffects(effectsOf(m.effects), m.lite, m.calm, m.reducedMotion);
    case "mode":
      return engine.setMode(m.mode === "2d");
    case "layout":
      return engine.setConstants(m.layout as LayoutName, m.nodeScale);
    case "setGraph":
      warnedGraph = false;
      return engine.setGraph(graphLoad(m));
    case "play":
      return engine.play(now);
    case "skip":
      return engine.skip(now);
    case "reveal":
      return engine.reveal(m.count, now);
    case "orbit":
      return engine.orbit(m.yaw, m.pitch);
    case "resetView":
      return engine.resetView();
    case "pointer": {
      const out = engine.pointer(m.kind, m.x, m.y, m.alt ?? false, m.timeStamp, m.deltaY ?? 0);
      if (out.hoverChanged) post({ type: "hover", id: (lastHover = out.hover) });
      if (out.open) post({ type: "open", id: out.open });
      return;
    }
    case "gesture":
      return engine.gesture(m.x, m.y, m.dx, m.dy, m.scale);
    case "panMode":
      return engine.setPanMode(m.on);
    case "highlight":
      if (engine.highlight(m.id)) {
        lastHover = m.id;
        post({ type: "hover", id: m.id });
      }
      return;
    case "capture":
      void capture(m);
      return;
    case "destroy":
      engine.destroy();
      engine = null;
      failed = true; // nothing more to do
      return;
    case "debug:ticks": {
      const started = performance.now();
      engine.debugTicks(m.count);
      const e = engine;
      if (!m.read) {
        void e.device.queue
          .onSubmittedWorkDone()
          .then(() =>
            post({ type: "debug:ticked", positions: null, ms: performance.now() - started }),
          );
        return;
      }
      void e
        .readPositions()
        .then((positions) =>
          post({ type: "debug:ticked", positions, ms: performance.now() - started }, [
            positions.buffer,
          ]),
        );
      return;
    }
    case "debug:cpuPositions":
      post({ type: "debug:cpuPositions", positions: engine.cpuPositions() });
      return;
    case "debug:offscreen":
      return engine.setOffscreen(m.on);
    case "debug:nodeScreen":
      post({ type: "debug:nodeScreen", point: engine.nodeScreen(m.id) });
      return;
  }
}

self.onmessage = (event: MessageEvent<ToWorker>) => {
  try {
    handle(event.data);
  } catch (error) {
    fail("failed", error instanceof Error ? error.message : String(error));
  }
};
