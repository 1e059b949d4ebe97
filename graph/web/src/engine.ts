// The engine as the worker sees it: creates the WebGPU device and canvas
// context, instantiates the module with its imports and wraps the exports.

import { createGpuImports, createWasiImports } from "./gpu-imports.js";

export type LayoutName = "spring" | "compact" | "radial" | "ball";
export const layoutCodes: Record<LayoutName, number> = {
  spring: 0,
  compact: 1,
  radial: 2,
  ball: 3,
};

export interface EngineEffects {
  gradientLines: boolean;
  animatedLines: boolean;
  nodeHighlights: boolean;
  glowAllLines: boolean;
  floorGrid: boolean;
  labels: boolean;
  idleMotion: boolean;
  buildAnimation: boolean;
}

export interface GraphLoad {
  ids: string[];
  titles: string[];
  degrees: Float32Array | number[];
  colors: Float32Array | number[]; // 4 per node, alpha 0 = no colour
  pairs: Uint32Array | number[]; // 2 per link
  settleMs: number;
  fresh?: number;
  resetView: boolean;
}

export interface FrameOutcome {
  building: boolean;
  hover: string | null;
  nodes: number;
  links: number;
  painted: boolean;
}

export interface PointerOutcome {
  hoverChanged: boolean;
  hover: string | null;
  open: string | null;
}

export const pointerKinds = ["down", "move", "up", "cancel", "tap", "leave", "dblclick", "wheel"];

interface Exports {
  memory: WebAssembly.Memory;
  _initialize(): void;
  [name: string]: ((...args: number[]) => number) | WebAssembly.Memory | (() => void);
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Chromium drops the WebGPU instance when nothing holds the adapter, and
// later mappings then fail; every engine keeps its adapter alive.
const keptAdapters = new Set<GPUAdapter>();

export class Engine {
  private faultText: string | null = null;
  private constructor(
    private readonly x: Exports,
    readonly device: GPUDevice,
    readonly maxTextureDimension: number,
    private readonly gpuObject: <T>(handle: number) => T,
    private readonly context: GPUCanvasContext,
    private readonly format: GPUTextureFormat,
    private readonly override: { texture: GPUTexture | null },
  ) {}

  /**
   * Fails with a text naming "adapter:" or "surface:" when WebGPU is unusable.
   */
  static async create(
    canvas: OffscreenCanvas,
    width: number,
    height: number,
    layout: LayoutName,
    nodeScale: number,
    wasmUrl: URL | string,
  ): Promise<Engine> {
    const gpu = (globalThis.navigator as Navigator | undefined)?.gpu;
    if (!gpu) throw new Error("adapter: WebGPU is not available");
    const adapter = await gpu.requestAdapter();
    if (!adapter) throw new Error("adapter: no WebGPU adapter");
    keptAdapters.add(adapter);
    const device = await adapter.requestDevice();
    const context = canvas.getContext("webgpu");
    if (!context) throw new Error("surface: the canvas has no WebGPU context");
    const format = gpu.getPreferredCanvasFormat();
    context.configure({
      device,
      format,
      alphaMode: "premultiplied",
    });

    let exports: Exports | null = null;
    const override: { texture: GPUTexture | null } = { texture: null };
    let engine: Engine | null = null;
    const memory = () => exports!.memory;
    const gpuImports = createGpuImports({
      device,
      context,
      format,
      memory,
      target: () => override.texture,
      readDone: (tag, ok) =>
        (exports!.qv_read_done as (t: number, o: number) => void)(tag, ok ? 1 : 0),
      fault: (text) => engine?.setFault(text),
    });
    const imports = {
      qvgpu: gpuImports.imports,
      wasi_snapshot_preview1: createWasiImports(memory),
    };
    const response = await fetch(wasmUrl);
    const bytes = await response.arrayBuffer();
    const { instance } = await WebAssembly.instantiate(bytes, imports as WebAssembly.Imports);
    exports = instance.exports as unknown as Exports;
    exports._initialize();
    engine = new Engine(
      exports,
      device,
      device.limits.maxTextureDimension2D,
      gpuImports.object,
      context,
      format,
      override,
    );
    device.lost.then((info) => engine!.setFault(`device lost: ${info.message || info.reason}`));
    device.addEventListener("uncapturederror", (event) =>
      engine!.setFault(`gpu: ${(event as GPUUncapturedErrorEvent).error.message}`),
    );
    engine.call("qv_create", width, height, layoutCodes[layout], nodeScale);
    return engine;
  }

  private call(name: string, ...args: number[]): number {
    return (this.x[name] as (...a: number[]) => number)(...args);
  }

  private setFault(text: string): void {
    if (this.faultText === null) this.faultText = text;
  }

  /** The text of a device loss or GPU error since the last call, once. */
  fault(): string | null {
    const text = this.faultText;
    if (text !== null) this.faultText = "";
    return text || null;
  }

  private withString<T>(s: string, f: (ptr: number, length: number) => T): T {
    const bytes = encoder.encode(s);
    const ptr = this.call("qv_alloc", bytes.length);
    new Uint8Array(this.x.memory.buffer, ptr, bytes.length).set(bytes);
    try {
      return f(ptr, bytes.length);
    } finally {
      this.call("qv_free", ptr);
    }
  }

  private text(length: number): string | null {
    if (length < 0) return null;
    const ptr = this.call("qv_text");
    return decoder.decode(new Uint8Array(this.x.memory.buffer, ptr, length));
  }

  resize(width: number, height: number, dpr: number): void {
    this.call("qv_resize", width, height, dpr);
  }

  setPalette(colors: Float32Array, wipe: boolean): void {
    const ptr = this.call("qv_alloc", 80);
    new Float32Array(this.x.memory.buffer, ptr, 20).set(colors.subarray(0, 20));
    this.call("qv_set_palette", ptr, wipe ? 1 : 0);
    this.call("qv_free", ptr);
  }

  setWipe(edge: number): void {
    this.call("qv_set_wipe", edge);
  }

  endWipe(): void {
    this.call("qv_end_wipe");
  }

  setEffects(e: EngineEffects, lite: boolean, calm: boolean, reducedMotion: boolean): void {
    const flags = [
      e.gradientLines,
      e.animatedLines,
      e.nodeHighlights,
      e.glowAllLines,
      e.floorGrid,
      e.labels,
      e.idleMotion,
      e.buildAnimation,
    ];
    const bits = flags.reduce((acc, on, k) => acc | (on ? 1 << k : 0), 0);
    this.call("qv_set_effects", bits, lite ? 1 : 0, calm ? 1 : 0, reducedMotion ? 1 : 0);
  }

  setConstants(layout: LayoutName, nodeScale: number): void {
    this.call("qv_set_constants", layoutCodes[layout] ?? 0, nodeScale);
  }

  setMode(flat: boolean): void {
    this.call("qv_set_mode", flat ? 1 : 0);
  }

  setGraph(load: GraphLoad): void {
    const n = load.ids.length;
    this.call("qv_graph_begin", n);
    for (let i = 0; i < n; i++) {
      const id = encoder.encode(load.ids[i]);
      const title = encoder.encode(load.titles[i] ?? "");
      const ptr = this.call("qv_alloc", id.length + title.length);
      const mem = new Uint8Array(this.x.memory.buffer);
      mem.set(id, ptr);
      mem.set(title, ptr + id.length);
      const c = load.colors;
      this.call(
        "qv_graph_node",
        ptr,
        id.length,
        ptr + id.length,
        title.length,
        load.degrees[i] ?? 0,
        c[4 * i] ?? 0,
        c[4 * i + 1] ?? 0,
        c[4 * i + 2] ?? 0,
        c[4 * i + 3] ?? 0,
      );
      this.call("qv_free", ptr);
    }
    const links = Math.floor(load.pairs.length / 2);
    const ptr = this.call("qv_alloc", Math.max(4, links * 8));
    new Uint32Array(this.x.memory.buffer, ptr, links * 2).set(load.pairs.slice(0, links * 2));
    this.call("qv_graph_pairs", ptr, links);
    this.call("qv_free", ptr);
    this.call(
      "qv_graph_commit",
      load.settleMs,
      load.fresh === undefined ? 0 : 1,
      load.fresh ?? 0,
      load.resetView ? 1 : 0,
    );
  }

  frame(now: number, hidden: boolean): FrameOutcome {
    const bits = this.call("qv_frame", now, hidden ? 1 : 0);
    return {
      building: (bits & 1) !== 0,
      painted: (bits & 2) !== 0,
      hover: this.text(this.call("qv_frame_hover")),
      nodes: this.call("qv_frame_nodes"),
      links: this.call("qv_frame_links"),
    };
  }

  pointer(
    kind: string,
    x: number,
    y: number,
    alt: boolean,
    time: number,
    wheel: number,
  ): PointerOutcome {
    const code = pointerKinds.indexOf(kind);
    if (code < 0) return { hoverChanged: false, hover: null, open: null };
    const bits = this.call("qv_pointer", code, x, y, alt ? 1 : 0, time, wheel);
    return {
      hoverChanged: (bits & 1) !== 0,
      hover: this.text(this.call("qv_pointer_hover")),
      open: bits & 2 ? this.text(this.call("qv_pointer_open")) : null,
    };
  }

  gesture(x: number, y: number, dx: number, dy: number, scale: number): void {
    this.call("qv_gesture", x, y, dx, dy, scale);
  }

  highlight(id: string | null): boolean {
    if (id === null) return this.call("qv_highlight", 0, -1) !== 0;
    return this.withString(id, (ptr, length) => this.call("qv_highlight", ptr, length) !== 0);
  }

  play(now: number): void {
    this.call("qv_play", now);
  }
  reveal(count: number, now: number): void {
    this.call("qv_reveal", count, now);
  }
  skip(now: number): void {
    this.call("qv_skip", now);
  }
  orbit(yaw: number, pitch: number): void {
    this.call("qv_orbit", yaw, pitch);
  }
  resetView(): void {
    this.call("qv_reset_view");
  }
  setPanMode(on: boolean): void {
    this.call("qv_set_pan_mode", on ? 1 : 0);
  }
  nodeCount(): number {
    return this.call("qv_node_count");
  }
  linkCount(): number {
    return this.call("qv_link_count");
  }
  destroy(): void {
    this.call("qv_destroy");
    this.device.destroy();
  }

  nodeRadius(layout: LayoutName, nodeScale: number, degree: number): number {
    return this.call("qv_node_radius", layoutCodes[layout], nodeScale, degree);
  }
  ballRadiusFor(layout: LayoutName, nodeScale: number, n: number): number {
    return this.call("qv_ball_radius_for", layoutCodes[layout], nodeScale, n);
  }

  // Test and benchmark hooks.

  /** Runs ticks at once, without drawing. */
  debugTicks(count: number): void {
    this.call("qv_debug_ticks", count);
  }

  /** Reads the GPU's node positions back (x, y, z per node). */
  async readPositions(): Promise<Float32Array> {
    const n = this.nodeCount();
    const size = Math.max(16, n * 16);
    const buffer = this.gpuObject<GPUBuffer>(this.call("qv_positions_buffer"));
    const staging = this.device.createBuffer({
      size,
      usage: GPUBufferUsage.MAP_READ | GPUBufferUsage.COPY_DST,
    });
    const commands = this.device.createCommandEncoder();
    commands.copyBufferToBuffer(buffer, 0, staging, 0, size);
    this.device.queue.submit([commands.finish()]);
    await staging.mapAsync(GPUMapMode.READ);
    const v4 = new Float32Array(staging.getMappedRange().slice(0));
    staging.destroy();
    const out = new Float32Array(n * 3);
    for (let i = 0; i < n; i++) out.set(v4.subarray(4 * i, 4 * i + 3), 3 * i);
    return out;
  }

  /**
   * Draws one frame into a texture of the canvas's size instead of the
   * canvas and returns it as straight-alpha RGBA (screenshots). The frame
   * is drawn only when something changed since the last one (a resize does).
   */
  async drawPixels(now: number): Promise<ImageData> {
    // Let the device catch up so that the engine does not skip this frame.
    await this.device.queue.onSubmittedWorkDone();
    const texture = this.targetTexture();
    const { width, height } = texture;
    const kept = this.override.texture;
    this.override.texture = texture;
    try {
      this.frame(now, false);
    } finally {
      this.override.texture = kept;
    }
    const bytesPerRow = Math.ceil((width * 4) / 256) * 256;
    const staging = this.device.createBuffer({
      size: bytesPerRow * height,
      usage: GPUBufferUsage.MAP_READ | GPUBufferUsage.COPY_DST,
    });
    const commands = this.device.createCommandEncoder();
    commands.copyTextureToBuffer({ texture }, { buffer: staging, bytesPerRow }, [width, height]);
    this.device.queue.submit([commands.finish()]);
    await staging.mapAsync(GPUMapMode.READ);
    const rows = new Uint8Array(staging.getMappedRange());
    const out = new Uint8ClampedArray(width * height * 4);
    const bgra = this.format.startsWith("bgra");
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const i = y * bytesPerRow + x * 4;
        const o = (y * width + x) * 4;
        const a = rows[i + 3];
        const k = a > 0 ? 255 / a : 0;
        out[o] = (bgra ? rows[i + 2] : rows[i]) * k;
        out[o + 1] = rows[i + 1] * k;
        out[o + 2] = (bgra ? rows[i] : rows[i + 2]) * k;
        out[o + 3] = a;
      }
    }
    staging.destroy();
    if (texture !== this.offscreenTexture) texture.destroy();
    return new ImageData(out, width, height);
  }

  private offscreenTexture: GPUTexture | null = null;

  /** A texture of the canvas's size to draw into instead of the canvas. */
  private targetTexture(): GPUTexture {
    const canvas = this.context.canvas as OffscreenCanvas;
    const t = this.offscreenTexture;
    if (t && t.width === canvas.width && t.height === canvas.height) return t;
    const texture = this.device.createTexture({
      size: [canvas.width, canvas.height],
      format: this.format,
      usage: GPUTextureUsage.RENDER_ATTACHMENT | GPUTextureUsage.COPY_SRC,
    });
    if (this.offscreenTexture) {
      this.offscreenTexture.destroy();
      this.offscreenTexture = texture;
      this.override.texture = texture;
    }
    return texture;
  }

  /** Follows a canvas resize with the offscreen texture, when drawing offscreen. */
  setOffscreenSize(): void {
    if (this.offscreenTexture) this.targetTexture();
  }

  /**
   * Draws every frame into a texture of our own instead of the canvas.
   * Headless Chromium with SwiftShader fails every buffer mapping once a
   * canvas texture has been used, so the browser test and benchmark draw
   * this way and look at the frames through drawPixels.
   */
  setOffscreen(on: boolean): void {
    if (on && !this.offscreenTexture) {
      this.offscreenTexture = this.targetTexture();
      this.override.texture = this.offscreenTexture;
    } else if (!on && this.offscreenTexture) {
      this.offscreenTexture.destroy();
      this.offscreenTexture = null;
      this.override.texture = null;
    }
  }

  /** The positions the CPU side works on (its snapshot of the layout). */
  cpuPositions(): Float32Array {
    const n = this.nodeCount();
    const ptr = this.call("qv_alloc", Math.max(4, n * 12));
    this.call("qv_debug_cpu_positions", ptr);
    const out = new Float32Array(this.x.memory.buffer.slice(ptr, ptr + n * 12));
    this.call("qv_free", ptr);
    return out;
  }

  /** The screen point of a node in CSS pixels, or null. */
  nodeScreen(id: string): [number, number] | null {
    return this.withString(id, (ptr, length) => {
      if (!this.call("qv_node_screen", ptr, length)) return null;
      const at = this.call("qv_text");
      const p = new Float32Array(this.x.memory.buffer.slice(at, at + 8));
      return [p[0], p[1]];
    });
  }
}
