import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { freshShapePaths } from "../../src/diagrams/engine/shapes";
import { toScene, toScreen, zoomAround } from "../../src/diagrams/engine/view";
import { Editor } from "../../src/diagrams/engine/state";
import { newElement } from "../../src/diagrams/engine/elements";
import { emptyScene, DEFAULT_STYLE } from "../../src/diagrams/scene/types";
import { readElements } from "../../src/diagrams/scene/read";
import { imageName, svgSize } from "../../src/diagrams/io/svgSize";
import { escapeXml, exportSvg } from "../../src/diagrams/io/export";
import {
  SaveQueue,
  statusText,
  type SaveDeps,
  type SaveStatus,
} from "../../src/diagrams/saving/saveQueue";
import { ApiRequestError } from "../../src/lib/core/api/errors";

describe("the hand-drawn look", () => {
  const rect = (seed: number) =>
    readElements([
      { id: "a", type: "rectangle", width: 100, height: 60, seed, backgroundColor: "#ffc9c9" },
    ]).elements[0]!;
  it("gives the same paths for the same seed and others for another", () => {
    expect(freshShapePaths(rect(42))).toEqual(freshShapePaths(rect(42)));
    expect(freshShapePaths(rect(42))).not.toEqual(freshShapePaths(rect(43)));
  });
});

describe("the view", () => {
  it.each([
    [{ scrollX: 0, scrollY: 0, zoom: 1, grid: false }, { x: 100, y: 50 }, 2],
    [{ scrollX: -30, scrollY: 12, zoom: 1.5, grid: false }, { x: 400, y: 300 }, 0.5],
    [{ scrollX: 5, scrollY: 5, zoom: 1, grid: false }, { x: 10, y: 10 }, 99],
  ])("zooming keeps the scene point under the pointer (%#)", (view, pointer, zoom) => {
    const before = toScene(pointer, view);
    const next = zoomAround(view, pointer, zoom);
    const after = toScene(pointer, next);
    expect(after.x).toBeCloseTo(before.x);
    expect(after.y).toBeCloseTo(before.y);
    expect(next.zoom).toBeLessThanOrEqual(30);
    expect(toScreen(after, next).x).toBeCloseTo(pointer.x);
  });
});

describe("SVG sizes and image names", () => {
  it.each([
    [
      { width: null, height: null, viewBox: null },
      { width: 300, height: 150, viewBox: "0 0 300 150", drawWidth: 600, drawHeight: 300 },
    ],
    [
      { width: null, height: null, viewBox: "0 0 40 20" },
      { width: 40, height: 20, viewBox: "0 0 40 20", drawWidth: 80, drawHeight: 40 },
    ],
    [
      { width: "100", height: null, viewBox: null },
      { width: 100, height: 50, viewBox: "0 0 100 50", drawWidth: 200, drawHeight: 100 },
    ],
    [
      { width: "4000px", height: "1000", viewBox: null },
      { width: 4000, height: 1000, viewBox: "0 0 4000 1000", drawWidth: 2048, drawHeight: 512 },
    ],
  ])("%j", (attrs, expected) => expect(svgSize(attrs)).toEqual(expected));

  const at = new Date(2026, 0, 2, 3, 4, 5);
  it.each([
    ["image.png", "image/png", "Diagram image 2026-01-02 03.04.05.png"],
    ["Screenshot.PNG", "image/png", "Diagram image 2026-01-02 03.04.05.png"],
    [undefined, "image/jpeg", "Diagram image 2026-01-02 03.04.05.jpg"],
    ["unnamed", "image/webp", "Diagram image 2026-01-02 03.04.05.webp"],
    ["holiday.jpg", "image/jpeg", "holiday.jpg"],
    ["logo.svg", "image/svg+xml", "logo.png"],
  ])("%s (%s) is named %s", (name, type, expected) =>
    expect(imageName(name, type, at)).toBe(expected),
  );
});

describe("SVG export", () => {
  it("escapes text and attributes", () => {
    const [t] = readElements([
      {
        id: "t",
        type: "text",
        text: '<script>alert("x")</script>&',
        width: 50,
        height: 20,
        strokeColor: '"><script>',
      },
    ]).elements;
    const svg = exportSvg([t!], () => undefined, {
      dark: false,
      background: true,
      sceneData: false,
      scale: 1,
    });
    expect(svg).not.toContain("<script>");
    expect(svg).toContain(escapeXml('<script>alert("x")</script>&'));
  });
});

describe("undo", () => {
  it("takes back only this device's fields after a merge", () => {
    const ed = new Editor(emptyScene());
    const e = newElement("rectangle", 0, 0, DEFAULT_STYLE, { width: 10, height: 10 });
    ed.add([e]);
    ed.undoStack = [];
    ed.change(e.id, { x: 50 });
    // Another device changed the colour (and, later, y) meanwhile.
    const current = ed.byId.get(e.id)!;
    ed.mergeRemote(
      [{ ...current, strokeColor: "#e03131", y: 30, version: current.version + 5 }],
      [],
    );
    ed.undo();
    const after = ed.byId.get(e.id)!;
    expect(after.x).toBe(0);
    expect(after.strokeColor).toBe("#e03131");
    expect(after.y).toBe(30);
  });

  it("undoes and redoes a creation as one step", () => {
    const ed = new Editor(emptyScene());
    const e = newElement("ellipse", 0, 0, DEFAULT_STYLE, { width: 10, height: 10 });
    ed.add([e]);
    ed.undo();
    expect(ed.live()).toHaveLength(0);
    ed.redo();
    expect(ed.live()).toHaveLength(1);
  });

  it("a bound arrow follows its shape", () => {
    const ed = new Editor(emptyScene());
    const box = newElement("rectangle", 200, 0, DEFAULT_STYLE, { width: 100, height: 100 });
    const arrow = newElement("arrow", 0, 50, DEFAULT_STYLE, {
      points: [
        [0, 0],
        [150, 0],
      ],
      width: 150,
    });
    ed.add([box, arrow]);
    ed.bind(arrow.id, "end", box.id);
    const end = () => {
      const a = ed.byId.get(arrow.id)!;
      return [a.x + a.points!.at(-1)![0], a.y + a.points!.at(-1)![1]];
    };
    expect(end()[0]).toBeCloseTo(194);
    ed.moveBy([box.id], 0, 300);
    const [x, y] = end();
    expect(y).toBeGreaterThan(290);
    expect(Math.hypot(x - 250, y - 350)).toBeGreaterThan(40);
  });
});

describe("the save queue", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function setUp(send: SaveDeps["send"], rebase: SaveDeps["rebase"] = async () => 9) {
    const statuses: SaveStatus[] = [];
    let scene = "{}";
    const deps: SaveDeps = {
      serialise: () => scene,
      send,
      rebase,
      writeDevice: () => true,
      clearDevice: vi.fn(),
      isConflict: (e) => e instanceof ApiRequestError && e.code === "version_conflict",
      isRetryable: (e) => !(e instanceof ApiRequestError) || (e.status ?? 500) >= 500,
      message: (e) => (e as Error).message,
      onStatus: (s) => statuses.push(s),
    };
    const queue = new SaveQueue(deps, 1);
    return { queue, statuses, deps, setScene: (s: string) => (scene = s) };
  }

  it("waits 500 ms after the last change", async () => {
    const send = vi.fn(async (_s: string, v: number) => ({ version: v + 1 }));
    const { queue, statuses } = setUp(send);
    queue.changed();
    await vi.advanceTimersByTimeAsync(400);
    queue.changed();
    await vi.advanceTimersByTimeAsync(400);
    expect(send).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(100);
    expect(send).toHaveBeenCalledTimes(1);
    expect(queue.version).toBe(2);
    expect(statusText(statuses.at(-1)!)).toBe("Saved");
  });

  it.each([
    [100, true],
    [70_000, false],
  ])("uses keepalive for a %s-byte scene when the page hides: %s", async (size, keepalive) => {
    const send = vi.fn(async (_s: string, v: number, _k: boolean) => ({ version: v + 1 }));
    const { queue, setScene } = setUp(send);
    setScene(JSON.stringify({ elements: [], pad: "x".repeat(size) }));
    queue.changed();
    await queue.flush(true);
    expect(send.mock.calls[0]![2]).toBe(keepalive);
  });

  it("rebases on a conflict at most 5 times per round", async () => {
    const conflict = new ApiRequestError({
      message: "Version conflict",
      code: "version_conflict",
      status: 409,
    });
    const send = vi.fn(async () => {
      throw conflict;
    });
    const rebase = vi.fn(async () => 7);
    const { queue, statuses } = setUp(send, rebase);
    queue.changed();
    await queue.flush();
    expect(rebase).toHaveBeenCalledTimes(5);
    expect(send).toHaveBeenCalledTimes(6);
    expect(statuses.at(-1)!.kind).toBe("failed");
  });

  it("saves the merged scene with the new version after a rebase", async () => {
    const conflict = new ApiRequestError({
      message: "Version conflict",
      code: "version_conflict",
      status: 409,
    });
    const send = vi.fn(async (_s: string, v: number) => {
      if (v === 1) throw conflict;
      return { version: v + 1 };
    });
    const { queue } = setUp(send, async () => 4);
    queue.changed();
    await queue.flush();
    expect(send.mock.calls.map((c) => c[1])).toEqual([1, 4]);
    expect(queue.version).toBe(5);
  });

  it("retries after 5, 10, 20, 40 and then every 60 seconds, with the error in the status", async () => {
    const send = vi.fn(async () => {
      throw new Error("Network error.");
    });
    const { queue, statuses } = setUp(send);
    queue.changed();
    await vi.advanceTimersByTimeAsync(500);
    expect(statusText(statuses.at(-1)!)).toBe("Could not save: Network error. Retrying…");
    const waits = [5000, 10000, 20000, 40000, 60000, 60000];
    for (const [i, wait] of waits.entries()) {
      await vi.advanceTimersByTimeAsync(wait - 1);
      expect(send).toHaveBeenCalledTimes(i + 1);
      await vi.advanceTimersByTimeAsync(1);
      expect(send).toHaveBeenCalledTimes(i + 2);
    }
  });

  it("fails without retrying when the error will not pass, keeping the device record", async () => {
    const send = vi.fn(async () => {
      throw new ApiRequestError({
        message: "Must be a diagram scene",
        code: "invalid",
        status: 422,
      });
    });
    const { queue, statuses, deps } = setUp(send);
    queue.changed();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(send).toHaveBeenCalledTimes(1);
    expect(statusText(statuses.at(-1)!)).toBe("Could not save: Must be a diagram scene");
    expect(deps.clearDevice).not.toHaveBeenCalled();
  });

  it("refuses a scene over 16 MiB with a clear message and sends nothing", async () => {
    const send = vi.fn(async (_s: string, v: number) => ({ version: v + 1 }));
    const { queue, statuses, setScene } = setUp(send);
    setScene("x".repeat(16 * 1024 * 1024 + 1));
    queue.changed();
    await queue.flush();
    expect(send).not.toHaveBeenCalled();
    expect(statusText(statuses.at(-1)!)).toMatch(/^Could not save: This diagram is over 16 MiB/);
  });
});

describe("flowchart keys", () => {
  it("adds a connected shape in a direction and goes back to it", async () => {
    const { flowchartAdd, flowchartGo } = await import("../../src/diagrams/editor/actions");
    const ed = new Editor(emptyScene());
    const first = newElement("diamond", 0, 0, DEFAULT_STYLE, { width: 80, height: 60 });
    ed.add([first]);
    ed.selection = new Set([first.id]);
    flowchartAdd(ed, "right", ed.style, (type, x, y, extra) =>
      newElement(type, x, y, DEFAULT_STYLE, extra),
    );
    const [, added, arrow] = ed.live();
    expect(added!.type).toBe("diamond");
    expect(added!.x).toBe(180);
    expect(arrow!.startBinding!.elementId).toBe(first.id);
    expect(arrow!.endBinding!.elementId).toBe(added!.id);
    expect([...ed.selection]).toEqual([added!.id]);
    flowchartGo(ed, "left");
    expect([...ed.selection]).toEqual([first.id]);
    flowchartGo(ed, "left");
    expect([...ed.selection]).toEqual([first.id]);
  });
});

describe("elbow arrows", () => {
  it("bend at right angles between their shapes and keep doing so as a shape moves", () => {
    const ed = new Editor(emptyScene());
    const a = newElement("rectangle", 0, 0, DEFAULT_STYLE, { width: 100, height: 100 });
    const b = newElement("rectangle", 300, 200, DEFAULT_STYLE, { width: 100, height: 100 });
    const arrow = newElement("arrow", 50, 50, DEFAULT_STYLE, {
      elbowed: true,
      points: [
        [0, 0],
        [300, 200],
      ],
    });
    ed.add([a, b, arrow]);
    ed.bind(arrow.id, "start", a.id);
    ed.bind(arrow.id, "end", b.id);
    const straight = () => {
      const pts = ed.byId.get(arrow.id)!.points!;
      return pts.slice(1).every(([x, y], i) => x === pts[i]![0] || y === pts[i]![1]);
    };
    expect(ed.byId.get(arrow.id)!.points!.length).toBe(4);
    expect(straight()).toBe(true);
    ed.moveBy([b.id], 0, 250);
    expect(straight()).toBe(true);
  });
});

describe("snapping", () => {
  it.each([
    // Left edge 3 off another's left edge snaps; the guide runs along it.
    [{ x: 103, y: 400 }, { x: 100, y: 400 }, 1],
    // Centres line up.
    [{ x: 300, y: 144 }, { x: 300, y: 140 }, 1],
    // Too far to snap.
    [{ x: 112, y: 400 }, { x: 112, y: 400 }, 0],
  ])("a box moved by %j lands at %j", async (offset, expected, guides) => {
    const { snapMove } = await import("../../src/diagrams/editor/pointer");
    const start = { minX: 0, minY: 0, maxX: 50, maxY: 20 };
    const other = { minX: 100, minY: 100, maxX: 200, maxY: 200 };
    const r = snapMove(start, [other], offset, 6);
    expect(r.offset).toEqual(expected);
    expect(r.guides).toHaveLength(guides);
  });
});

describe("cropping", () => {
  it.each([
    // Dragging the right edge in by half keeps the left half of the picture.
    [
      { x: 0, y: 0, width: 100, height: 50 },
      { x: 0, y: 0, width: 100, height: 50 },
      { x: 0, y: 0, width: 200, height: 100 },
    ],
    // The window never goes past the picture's edges.
    [
      { x: -50, y: -50, width: 400, height: 400 },
      { x: 0, y: 0, width: 200, height: 100 },
      { x: 0, y: 0, width: 400, height: 200 },
    ],
  ])("a window of %j gives %j", async (want, box, crop) => {
    const { cropPatch } = await import("../../src/diagrams/editor/pointer");
    const [img] = readElements([
      { id: "i", type: "image", x: 0, y: 0, width: 200, height: 100, fileId: "f" },
    ]).elements;
    const patch = cropPatch(img!, { width: 400, height: 200 }, want);
    expect({ x: patch.x, y: patch.y, width: patch.width, height: patch.height }).toEqual(box);
    expect(patch.crop).toEqual(crop);
  });
});
