import { createEffect, onMount } from "solid-js";
import { useTheme } from "../../lib/core/prefs/theme";
import { readScene } from "../scene/read";
import { unionBounds } from "../engine/geometry";
import { fitView, renderScene, type ImageSource } from "../engine/render";
import { fileAddress } from "../../files/addresses";
import type { Element } from "../scene/types";

const WIDTH = 280;
const HEIGHT = 160;
const IMAGES_LOADED = 6;

/**
 * A card's picture of a scene: its bounds fitted into the card with 8 pixels of padding, never
 * enlarged, in the current theme; only the 6 largest images are loaded. "Empty" for nothing.
 */
export function DiagramPreview(props: { scene: string; label: string }) {
  const theme = useTheme();
  let canvas!: HTMLCanvasElement;
  const pixels = new Map<string, ImageSource>();
  let empty = false;

  const draw = () => {
    let elements: Element[];
    try {
      elements = readScene(props.scene).elements;
    } catch {
      elements = [];
    }
    const box = unionBounds(elements);
    empty = !box;
    canvas.dataset.empty = String(empty);
    const ctx = canvas.getContext("2d");
    if (!ctx) return;
    const dpr = window.devicePixelRatio || 1;
    canvas.width = WIDTH * dpr;
    canvas.height = HEIGHT * dpr;
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.clearRect(0, 0, WIDTH, HEIGHT);
    if (!box) return;
    const view = fitView(box, WIDTH, HEIGHT, 8, 1);
    const dark = theme.resolved() === "dark";
    ctx.filter = dark ? "invert(93%) hue-rotate(180deg)" : "none";
    renderScene(ctx, elements, {
      view,
      width: WIDTH,
      height: HEIGHT,
      background: dark ? "#ffffff" : null,
      images: (id) => pixels.get(id),
      byId: new Map(elements.map((e) => [e.id, e])),
    });
    const wanted = elements
      .filter((e) => e.type === "image" && e.fileId && !pixels.has(e.fileId))
      .sort((a, b) => b.width * b.height - a.width * a.height)
      .slice(0, IMAGES_LOADED);
    for (const e of wanted) {
      const id = e.fileId!;
      pixels.set(id, {});
      fileAddress(id).then(
        (url) => {
          const img = new Image();
          img.onload = () => {
            pixels.set(id, { image: img });
            draw();
          };
          img.src = url;
        },
        () => pixels.set(id, { missing: true }),
      );
    }
  };

  onMount(draw);
  createEffect(() => {
    theme.resolved();
    void props.scene;
    draw();
  });

  return (
    <div class="diagram-preview">
      <canvas
        ref={canvas}
        role="img"
        aria-label={props.label}
        style={{ width: `${WIDTH}px`, height: `${HEIGHT}px` }}
      />
      {(() => {
        try {
          return readScene(props.scene).elements.length === 0 ? (
            <span class="diagram-preview-empty">Empty</span>
          ) : null;
        } catch {
          return <span class="diagram-preview-empty">Empty</span>;
        }
      })()}
    </div>
  );
}
