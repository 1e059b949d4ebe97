// The diagram benchmarks, run in chromium: panning a 10,000-element scene (2,000 free strokes)
// with the canvas renderer against plain Canvas 2D drawing of the same geometry, and rebasing
// that scene (parse, merge, serialise) against JSON.parse plus JSON.stringify of it.
import { Editor } from "../../web/src/diagrams/engine/state";
import { renderScene } from "../../web/src/diagrams/engine/render";
import { readScene } from "../../web/src/diagrams/scene/read";
import { writeScene } from "../../web/src/diagrams/scene/write";
import { mergeElements } from "../../web/src/diagrams/scene/merge";
import { absolutePoints } from "../../web/src/diagrams/engine/geometry";
import type { Element } from "../../web/src/diagrams/scene/types";

function random(seed: number) {
  return () => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed / 0x7fffffff;
  };
}

function sceneText(count: number, strokes: number): string {
  const r = random(7);
  const types = ["rectangle", "ellipse", "diamond", "arrow", "line", "text"];
  const elements: Record<string, unknown>[] = [];
  for (let i = 0; i < count; i++) {
    const x = Math.floor(r() * 8000);
    const y = Math.floor(r() * 8000);
    const base = {
      id: `e${i}`,
      x,
      y,
      seed: i + 1,
      version: 1,
      versionNonce: i,
      index: `a${String(i).padStart(6, "0")}`,
    };
    if (i < strokes) {
      const points: [number, number][] = [];
      let px = 0;
      let py = 0;
      for (let k = 0; k < 30; k++) {
        px += r() * 6 - 2;
        py += r() * 6 - 2;
        points.push([px, py]);
      }
      elements.push({
        ...base,
        type: "freedraw",
        points,
        width: 60,
        height: 60,
      });
      continue;
    }
    const type = types[i % types.length]!;
    if (type === "arrow" || type === "line") {
      elements.push({
        ...base,
        type,
        points: [
          [0, 0],
          [r() * 120, r() * 80],
        ],
        width: 120,
        height: 80,
      });
    } else if (type === "text") {
      elements.push({
        ...base,
        type,
        text: `Label ${i}`,
        width: 80,
        height: 25,
        fontSize: 20,
      });
    } else {
      elements.push({
        ...base,
        type,
        width: 40 + r() * 80,
        height: 30 + r() * 60,
        backgroundColor: i % 3 ? "transparent" : "#a5d8ff",
      });
    }
  }
  return JSON.stringify({
    type: "excalidraw",
    version: 2,
    source: "bench",
    elements,
    appState: {},
    files: {},
  });
}

function plainDraw(
  ctx: CanvasRenderingContext2D,
  elements: Element[],
  view: { scrollX: number; scrollY: number; zoom: number },
  w: number,
  h: number,
) {
  ctx.save();
  ctx.fillStyle = "#fff";
  ctx.fillRect(0, 0, w, h);
  ctx.scale(view.zoom, view.zoom);
  ctx.translate(view.scrollX, view.scrollY);
  ctx.strokeStyle = "#1e1e1e";
  ctx.lineWidth = 2;
  ctx.font = "20px sans-serif";
  ctx.fillStyle = "#1e1e1e";
  for (const e of elements) {
    ctx.beginPath();
    if (e.type === "rectangle") ctx.rect(e.x, e.y, e.width, e.height);
    else if (e.type === "ellipse")
      ctx.ellipse(
        e.x + e.width / 2,
        e.y + e.height / 2,
        e.width / 2,
        e.height / 2,
        0,
        0,
        Math.PI * 2,
      );
    else if (e.type === "diamond") {
      ctx.moveTo(e.x + e.width / 2, e.y);
      ctx.lineTo(e.x + e.width, e.y + e.height / 2);
      ctx.lineTo(e.x + e.width / 2, e.y + e.height);
      ctx.lineTo(e.x, e.y + e.height / 2);
      ctx.closePath();
    } else if (e.type === "text") {
      ctx.fillText(e.text ?? "", e.x, e.y + 20);
      continue;
    } else {
      const pts = absolutePoints(e);
      ctx.moveTo(pts[0]!.x, pts[0]!.y);
      for (const p of pts.slice(1)) ctx.lineTo(p.x, p.y);
    }
    ctx.stroke();
  }
  ctx.restore();
}

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)]!;
}

function pan(frames: number) {
  const text = sceneText(10_000, 2_000);
  const scene = readScene(text);
  const editor = new Editor(scene);
  const canvas = document.createElement("canvas");
  const w = 1280;
  const h = 800;
  canvas.width = w;
  canvas.height = h;
  document.body.append(canvas);
  const ctx = canvas.getContext("2d")!;
  const view = { scrollX: 0, scrollY: 0, zoom: 0.16, grid: false };
  const run = (draw: (v: typeof view) => void) => {
    const times: number[] = [];
    for (let i = 0; i < frames; i++) {
      const v = { ...view, scrollX: -i * 20, scrollY: -i * 10 };
      const t = performance.now();
      draw(v);
      ctx.getImageData(0, 0, 1, 1);
      times.push(performance.now() - t);
    }
    return median(times.slice(3));
  };
  const opts = {
    width: w,
    height: h,
    background: "#ffffff",
    images: () => undefined,
    byId: editor.byId,
  };
  // A first pass fills the stroke caches, as a canvas that has been shown once has them.
  renderScene(ctx, editor.live(), { ...opts, view });
  const ours = run((v) => {
    const a = { x: -v.scrollX, y: -v.scrollY };
    const b = { x: w / v.zoom - v.scrollX, y: h / v.zoom - v.scrollY };
    renderScene(
      ctx,
      editor.inBox({ minX: a.x, minY: a.y, maxX: b.x, maxY: b.y }),
      { ...opts, view: v },
    );
  });
  const reference = run((v) => plainDraw(ctx, editor.live(), v, w, h));
  canvas.remove();
  return { ours, reference, ratio: ours / reference };
}

function rebase(rounds: number) {
  const text = sceneText(10_000, 2_000);
  const remote = JSON.parse(text);
  for (const e of remote.elements.slice(0, 500)) {
    e.version = 2;
    e.x += 5;
  }
  const remoteText = JSON.stringify(remote);
  const local = readScene(text, { tombstones: true });
  const ours: number[] = [];
  const reference: number[] = [];
  for (let i = 0; i < rounds; i++) {
    let t = performance.now();
    const r = readScene(remoteText, { tombstones: true, keepUnknown: true });
    const merged = mergeElements(local.elements, r.elements);
    writeScene({ ...local, elements: merged });
    ours.push(performance.now() - t);
    t = performance.now();
    JSON.stringify(JSON.parse(remoteText));
    reference.push(performance.now() - t);
  }
  return {
    ours: median(ours),
    reference: median(reference),
    ratio: median(ours) / median(reference),
    bytes: remoteText.length,
  };
}

(window as unknown as { bench: unknown }).bench = { pan, rebase };
