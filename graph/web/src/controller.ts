// The graph controller: the page's side of the engine. It owns the canvas,
// starts the worker, paces frames (at most two unacknowledged ticks),
// recognises mouse, pen, touch and keyboard input, shows the performance
// readout and the fallbacks, and turns every call into one worker message.

import {
  Coalescer,
  fallbackSuffix,
  fallbackTexts,
  hudText,
  keyAction,
  nextFrameMs,
  Pinch,
  TapTracker,
} from "./input.js";
import type {
  FromWorker,
  GraphEffects,
  Palette,
  Rect,
  ToWorker,
  WipeTimeline,
} from "./protocol.js";
import type { PreparedGraph } from "./test-graphs.js";

export interface ControllerOptions {
  host: HTMLElement;
  canvas: HTMLCanvasElement;
  readPalette(): Palette;
  onBuilding(building: boolean): void;
  onOpen(id: string): void;
  onHover(id: string | null): void;
  label?: string;
  describedBy?: string[];
  captureWheel?: boolean;
  /** The worker script (the bundled worker.js); null when the build has none. */
  workerUrl: URL | string | null;
  /**
   * Joins the app's theme transition: the callback runs when a new theme has been applied
   * (inside the transition, when one runs); returns the function that leaves it.
   */
  joinThemeTransition?: (applied: () => void) => () => void;
  /** Whether the theme's wipe across the screen is running now. */
  themeWipeRunning?: () => boolean;
  /** Where the fallback's warning goes; the console by default. */
  warn?: (message: string) => void;
  /** Start-up time limit; 10000 ms. */
  startupMs?: number;
}

type Reason = "unsupported" | "lost" | "failed";

const helpText =
  "Drag to turn the view (to move it, in 2D); drag with two fingers to move it; scroll or pinch to zoom; click or tap a note to select it. With the graph focused: arrow keys move the view, plus and minus zoom, Home resets the view, and Escape or Tab leaves.";

export class GraphController {
  private worker: Worker | null = null;
  private canvas: HTMLCanvasElement;
  private readonly hud: HTMLElement;
  private readonly help: HTMLElement;
  private unacked = 0;
  private frameMs = 16.7;
  private lastFrame = 0;
  private raf = 0;
  private startTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly cleanups: (() => void)[] = [];
  private readonly captures: ((blob: Blob | null) => void)[] = [];
  private readonly early: ToWorker[] = [];
  private readonly coalescer: Coalescer;
  private readonly taps = new TapTracker();
  private effects: GraphEffects | null = null;
  private lite = false;
  private paletteKey = "";
  private stopped = false;
  private lastTouchEnd = -1e9;
  private buildingNow = false;
  /** A theme wipe is under way: its timeline goes to the worker every frame it changes. */
  private wiping = false;
  private sentTimeline: WipeTimeline | null = null;
  /** The fallback's status element once shown. */
  fallback: HTMLElement | null = null;

  constructor(private readonly o: ControllerOptions) {
    this.canvas = o.canvas;
    this.coalescer = new Coalescer((m) => this.post(m));
    this.hud = document.createElement("div");
    this.hud.className = "notes-graph-hud";
    this.hud.setAttribute("aria-hidden", "true");
    this.help = document.createElement("p");
    this.help.id = `notes-graph-help-${Math.random().toString(36).slice(2)}`;
    this.help.className = "sr-only";
    this.help.textContent = helpText;
    this.start();
  }

  get building(): boolean {
    return this.buildingNow;
  }

  // Operations: each becomes one message.
  setGraph(
    graph: PreparedGraph,
    options: { resetView?: boolean; fresh?: number; settleMs?: number },
  ) {
    this.send({ type: "setGraph", graph, options });
  }
  setLayout(layout: string, nodeScale: number) {
    this.send({ type: "layout", layout, nodeScale });
  }
  setMode(mode: "2d" | "3d") {
    this.send({ type: "mode", mode });
  }
  setEffects(effects: GraphEffects) {
    this.effects = effects;
    this.hud.hidden = !effects.hud;
    this.sendEffects();
  }
  setLite(lite: boolean) {
    this.lite = lite;
    this.sendEffects();
  }
  setPanMode(on: boolean) {
    this.send({ type: "panMode", on });
  }
  highlight(id: string | null) {
    this.send({ type: "highlight", id });
  }
  play() {
    this.send({ type: "play" });
  }
  skip() {
    this.send({ type: "skip" });
  }
  setReveal(count: number) {
    this.send({ type: "reveal", count });
  }
  setOrbit(yaw: number, pitch: number) {
    this.send({ type: "orbit", yaw, pitch });
  }
  resetView() {
    this.send({ type: "resetView" });
  }

  /** A PNG of the rectangle (host coordinates), or null. */
  screenshot(rect: Rect): Promise<Blob | null> {
    if (this.stopped || !this.worker) return Promise.resolve(null);
    // The shot's long side comes out at about 2400 px, between 2x and 6x.
    const dpr = window.devicePixelRatio || 1;
    const long = Math.max(rect.width, rect.height, 1);
    const scale = Math.max(dpr, Math.min(6, Math.max(2, 2400 / long)));
    const font = getComputedStyle(this.o.host).fontFamily || "sans-serif";
    return new Promise((resolve) => {
      this.captures.push(resolve);
      this.send({ type: "capture", rect, scale, font });
    });
  }

  destroy(): void {
    if (this.worker) this.worker.postMessage({ type: "destroy" } satisfies ToWorker);
    this.stop();
  }

  private reducedMotion(): boolean {
    return window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;
  }

  private sendEffects(): void {
    if (!this.effects) return;
    const reducedMotion = this.reducedMotion();
    const calm = this.lite || reducedMotion || !this.effects.idleMotion;
    this.send({ type: "effects", effects: this.effects, lite: this.lite, calm, reducedMotion });
  }

  private send(m: ToWorker): void {
    this.coalescer.other(m);
  }

  private post(m: ToWorker, transfer: Transferable[] = []): void {
    if (this.stopped) return;
    if (this.worker) this.worker.postMessage(m, transfer);
    // Calls made before the worker starts follow its "init".
    else this.early.push(m);
  }

  /**
   * Without WebGPU (no navigator.gpu, or no adapter to be had) the fallback shows at once and
   * no worker starts; otherwise the canvas goes to the worker.
   */
  private start(): void {
    const nav = navigator as Navigator & { gpu?: { requestAdapter(): Promise<unknown> } };
    if (!nav.gpu) return this.fail("unsupported", "no navigator.gpu");
    nav.gpu.requestAdapter().then(
      (adapter) => {
        if (this.stopped) return;
        if (!adapter) return this.fail("unsupported", "adapter: none available");
        this.launch();
      },
      (error) => this.fail("unsupported", `adapter: ${String(error)}`),
    );
  }

  private launch(): void {
    let offscreen: OffscreenCanvas;
    try {
      offscreen = this.canvas.transferControlToOffscreen();
    } catch {
      // Already transferred (a remount): use a fresh canvas in its place.
      const fresh = document.createElement("canvas");
      fresh.className = this.canvas.className;
      this.canvas.replaceWith(fresh);
      this.canvas = fresh;
      try {
        offscreen = fresh.transferControlToOffscreen();
      } catch (error) {
        return this.fail("unsupported", String(error));
      }
    }
    this.o.host.append(this.hud, this.help);
    if (!this.o.workerUrl) {
      return this.fail("failed", "this build does not include the graph module");
    }
    try {
      this.worker = new Worker(this.o.workerUrl, { type: "module" });
    } catch (error) {
      return this.fail("failed", `worker did not start: ${String(error)}`);
    }
    this.worker.onmessage = (e: MessageEvent<FromWorker>) => this.receive(e.data);
    this.worker.onerror = (e) => this.fail("failed", e.message || "worker error");
    this.worker.onmessageerror = () => this.fail("failed", "unreadable worker message");
    const startupMs = this.o.startupMs ?? 10000;
    this.startTimer = setTimeout(
      () => this.fail("failed", `init did not finish in ${startupMs} ms`),
      startupMs,
    );
    const palette = this.o.readPalette();
    this.paletteKey = paletteKeyOf(palette);
    this.post(
      {
        type: "init",
        canvas: offscreen,
        width: this.o.host.clientWidth,
        height: this.o.host.clientHeight,
        dpr: window.devicePixelRatio || 1,
        palette,
      },
      [offscreen],
    );
    for (const m of this.early.splice(0)) this.worker.postMessage(m);
    this.watch();
    this.setUpCanvas();
    this.listen();
    this.raf = requestAnimationFrame((t) => this.frame(t));
  }

  private receive(m: FromWorker): void {
    switch (m.type) {
      case "backend":
        if (this.startTimer) clearTimeout(this.startTimer);
        this.startTimer = null;
        return;
      case "ack":
        this.unacked = Math.max(0, this.unacked - 1);
        return;
      case "hud":
        this.hud.textContent = hudText(m.ms, m.bytes, m.nodes, m.links);
        return;
      case "hover":
        this.canvas.style.cursor = m.id ? "pointer" : "grab";
        this.o.onHover(m.id);
        return;
      case "open":
        this.o.onOpen(m.id);
        return;
      case "building":
        this.buildingNow = m.building;
        this.o.onBuilding(m.building);
        return;
      case "captured":
        this.captures.shift()?.(m.blob);
        return;
      case "error":
        return this.fail(m.reason, m.message);
    }
  }

  private frame(time: number): void {
    if (this.stopped) return;
    this.coalescer.flush();
    if (this.wiping) this.followWipe();
    if (this.lastFrame) this.frameMs = nextFrameMs(this.frameMs, time - this.lastFrame);
    this.lastFrame = time;
    if (this.unacked < 2) {
      this.unacked++;
      const memory = (performance as Performance & { memory?: { usedJSHeapSize: number } }).memory;
      this.post({
        type: "tick",
        now: time,
        frameMs: this.frameMs,
        bytes: memory?.usedJSHeapSize,
        hidden: document.hidden,
      });
    }
    this.raf = requestAnimationFrame((t) => this.frame(t));
  }

  private watch(): void {
    const resize = () =>
      this.send({
        type: "resize",
        width: this.o.host.clientWidth,
        height: this.o.host.clientHeight,
        dpr: window.devicePixelRatio || 1,
      });
    const observer = new ResizeObserver(resize);
    observer.observe(this.o.host);
    this.cleanups.push(() => observer.disconnect());
    let query: MediaQueryList | null = null;
    const renew = () => {
      query?.removeEventListener("change", onChange);
      query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
      query.addEventListener("change", onChange);
    };
    const onChange = () => {
      resize();
      renew();
    };
    renew();
    this.cleanups.push(() => query?.removeEventListener("change", onChange));
    const themeObserver = new MutationObserver(() => this.checkPalette(this.wiping));
    themeObserver.observe(document.documentElement, {
      attributes: true,
      attributeFilter: ["class", "style"],
    });
    this.cleanups.push(() => themeObserver.disconnect());
    if (this.o.joinThemeTransition) {
      const leave = this.o.joinThemeTransition(() => {
        const running = this.o.themeWipeRunning?.() ?? false;
        if (running) {
          this.wiping = true;
          this.sentTimeline = null;
        }
        this.checkPalette(running);
      });
      this.cleanups.push(leave);
    }
  }

  /** Sends the palette when its key changed; `wipe` makes the engine wipe to it. */
  private checkPalette(wipe: boolean): void {
    const palette = this.o.readPalette();
    const key = paletteKeyOf(palette);
    if (key === this.paletteKey) return;
    this.paletteKey = key;
    this.send({ type: "palette", palette, wipe });
  }

  /** One frame of a theme wipe: its timeline while it runs, then the palette and "wipeEnd". */
  private followWipe(): void {
    if (!(this.o.themeWipeRunning?.() ?? false)) {
      this.wiping = false;
      this.sentTimeline = null;
      this.checkPalette(false);
      this.send({ type: "wipeEnd" });
      return;
    }
    const timeline = wipeTimelineNow(this.canvas.getBoundingClientRect().left);
    if (timeline && timelineChanged(this.sentTimeline, timeline)) {
      this.sentTimeline = timeline;
      this.send({ type: "wipe", description: timeline });
    }
  }

  private setUpCanvas(): void {
    const c = this.canvas;
    c.tabIndex = 0;
    c.setAttribute("role", "application");
    c.setAttribute("aria-label", this.o.label ?? "Graph");
    c.setAttribute("aria-describedby", [this.help.id, ...(this.o.describedBy ?? [])].join(" "));
    c.style.touchAction = "none";
    c.style.cursor = "grab";
  }

  private local(e: { clientX: number; clientY: number }): [number, number] {
    const r = this.canvas.getBoundingClientRect();
    return [e.clientX - r.left, e.clientY - r.top];
  }

  private listen(): void {
    const c = this.canvas;
    const on = <K extends keyof HTMLElementEventMap>(
      type: K,
      f: (e: HTMLElementEventMap[K]) => void,
      options?: AddEventListenerOptions,
    ) => {
      c.addEventListener(type, f as EventListener, options);
      this.cleanups.push(() => c.removeEventListener(type, f as EventListener, options));
    };
    let pressed = false;
    const touches = new Map<number, { start: number; x: number; y: number; moved: number }>();
    let first: number | null = null;
    let pinch: Pinch | null = null;
    let pinchDone = false;

    on("pointerdown", (e) => {
      if (e.pointerType === "touch") {
        const [x, y] = this.local(e);
        touches.set(e.pointerId, { start: e.timeStamp, x, y, moved: 0 });
        if (touches.size === 1 && !this.buildingNow) {
          first = e.pointerId;
          pinchDone = false;
          this.send({ type: "pointer", kind: "down", x, y, timeStamp: e.timeStamp });
        } else if (touches.size === 2 && !pinchDone) {
          if (first !== null)
            this.send({ type: "pointer", kind: "cancel", x, y, timeStamp: e.timeStamp });
          first = null;
          const [a, b] = [...touches.values()];
          pinch = new Pinch([a.x, a.y], [b.x, b.y]);
        }
        return;
      }
      if (this.buildingNow) return;
      const [x, y] = this.local(e);
      pressed = true;
      c.setPointerCapture(e.pointerId);
      const alt = e.shiftKey || e.button === 1 || e.button === 2;
      this.send({ type: "pointer", kind: "down", x, y, timeStamp: e.timeStamp, alt });
    });
    on("pointermove", (e) => {
      const [x, y] = this.local(e);
      if (e.pointerType === "touch") {
        const t = touches.get(e.pointerId);
        if (!t) return;
        t.moved = Math.max(t.moved, Math.hypot(x - t.x, y - t.y));
        if (pinch && touches.size === 2) {
          const others = [...touches.entries()].map(([id, v]) =>
            id === e.pointerId ? [x, y] : [v.x, v.y],
          );
          t.x = x;
          t.y = y;
          const step = pinch.step(others[0] as [number, number], others[1] as [number, number]);
          if (step) this.coalescer.pinch(step);
          return;
        }
        if (e.pointerId === first) {
          this.coalescer.move("touch", {
            type: "pointer",
            kind: "move",
            x,
            y,
            timeStamp: e.timeStamp,
          });
        }
        return;
      }
      if (this.buildingNow && !pressed) return;
      this.coalescer.move("mouse", { type: "pointer", kind: "move", x, y, timeStamp: e.timeStamp });
    });
    const touchEnd = (e: PointerEvent) => {
      const t = touches.get(e.pointerId);
      if (!t) return;
      touches.delete(e.pointerId);
      const [x, y] = this.local(e);
      if (pinch) {
        // One finger of a pinch lifted: ignore the other until both are up.
        pinchDone = touches.size > 0;
        if (touches.size === 0) pinch = null;
        return;
      }
      if (e.pointerId !== first) return;
      first = null;
      this.lastTouchEnd = e.timeStamp;
      this.send({ type: "pointer", kind: "cancel", x, y, timeStamp: e.timeStamp });
      if (e.type !== "pointerup") return;
      const { tap, doubleTap } = this.taps.finish(t.start, e.timeStamp, t.moved, x, y);
      if (tap) this.send({ type: "pointer", kind: "tap", x, y, timeStamp: e.timeStamp });
      if (doubleTap) this.send({ type: "pointer", kind: "dblclick", x, y, timeStamp: e.timeStamp });
    };
    const mouseEnd = (kind: "up" | "cancel") => (e: PointerEvent) => {
      if (e.pointerType === "touch") return touchEnd(e);
      if (!pressed) return;
      pressed = false;
      const [x, y] = this.local(e);
      if (c.hasPointerCapture(e.pointerId)) c.releasePointerCapture(e.pointerId);
      this.send({ type: "pointer", kind, x, y, timeStamp: e.timeStamp });
    };
    on("pointerup", mouseEnd("up"));
    on("pointercancel", mouseEnd("cancel"));
    on("lostpointercapture", (e) => {
      if (e.pointerType !== "touch" && pressed) mouseEnd("cancel")(e);
    });
    on("pointerleave", (e) => {
      if (e.pointerType === "touch" || pressed || this.buildingNow) return;
      const [x, y] = this.local(e);
      this.send({ type: "pointer", kind: "leave", x, y, timeStamp: e.timeStamp });
    });
    on("dblclick", (e) => {
      if (this.buildingNow || e.timeStamp - this.lastTouchEnd < 1000) return;
      const [x, y] = this.local(e);
      this.send({ type: "pointer", kind: "dblclick", x, y, timeStamp: e.timeStamp });
    });
    on(
      "wheel",
      (e) => {
        if (this.o.captureWheel === false) return;
        e.preventDefault();
        if (this.buildingNow) return;
        const [x, y] = this.local(e);
        this.send({
          type: "pointer",
          kind: "wheel",
          x,
          y,
          timeStamp: e.timeStamp,
          deltaY: e.deltaY,
        });
      },
      { passive: false },
    );
    on("contextmenu", (e) => e.preventDefault());
    on("keydown", (e) => {
      const a = keyAction(
        e,
        this.buildingNow,
        this.o.host.clientWidth / 2,
        this.o.host.clientHeight / 2,
      );
      if (a.kind === "ignore") return;
      e.preventDefault();
      if (a.kind === "blur") c.blur();
      else if (a.kind === "send") this.send(a.message);
    });
  }

  private stop(): void {
    if (this.stopped) return;
    this.stopped = true;
    cancelAnimationFrame(this.raf);
    if (this.startTimer) clearTimeout(this.startTimer);
    for (const f of this.cleanups.splice(0)) f();
    this.worker?.terminate();
    this.worker = null;
    this.early.length = 0;
    for (const resolve of this.captures.splice(0)) resolve(null);
  }

  private fail(reason: Reason, detail: string): void {
    if (this.fallback) return;
    this.stop();
    const warning = `graph: renderer unavailable (${reason}: ${detail}); showing the fallback`;
    (this.o.warn ?? console.warn)(warning);
    const status = document.createElement("p");
    status.className = "notes-graph-fallback";
    status.setAttribute("role", "status");
    status.textContent = fallbackTexts[reason] + fallbackSuffix;
    this.canvas.replaceWith(status);
    this.fallback = status;
  }
}

/** The running theme wipe's timeline: the animation of the new view's snapshot. */
function wipeTimelineNow(left: number): WipeTimeline | null {
  const animation = document
    .getAnimations()
    .find(
      (a) => (a.effect as KeyframeEffect | null)?.pseudoElement === "::view-transition-new(root)",
    );
  if (!animation || animation.startTime === null) return null;
  const effect = animation.effect as KeyframeEffect;
  const timing = effect.getComputedTiming();
  const frames = effect.getKeyframes();
  return {
    start: Number(animation.startTime),
    duration: Number(timing.duration) || 0,
    delay: timing.delay ?? 0,
    easings: [timing.easing ?? "linear", String(frames[0]?.easing ?? "linear")],
    width: window.innerWidth,
    left,
  };
}

/** Whether a timeline moved: a number by more than 0.1, or any easing. */
export function timelineChanged(a: WipeTimeline | null, b: WipeTimeline): boolean {
  if (!a) return true;
  const numbers: (keyof WipeTimeline)[] = ["start", "duration", "delay", "width", "left"];
  if (numbers.some((k) => Math.abs((a[k] as number) - (b[k] as number)) > 0.1)) return true;
  return a.easings.join("|") !== b.easings.join("|");
}

/** Ink, muted, accent, surface and mid joined by "|". */
export function paletteKeyOf(p: Palette): string {
  const [accent, mid, ink, muted, surface] = p;
  return [ink, muted, accent, surface, mid].join("|");
}
