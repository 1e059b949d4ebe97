// CSS colours to RGBA 0..1 through a 1x1 2D canvas, cached.

export type Rgba = [number, number, number, number];

export class ColorParser {
  private readonly cache = new Map<string, Rgba>();
  private constructor(private readonly ctx: OffscreenCanvasRenderingContext2D) {}

  /** Null when the worker has no 2D context to parse with. */
  static create(): ColorParser | null {
    const ctx = new OffscreenCanvas(1, 1).getContext("2d", { willReadFrequently: true });
    return ctx ? new ColorParser(ctx) : null;
  }

  parse(color: string | null | undefined): Rgba {
    if (!color) return [0, 0, 0, 0];
    const known = this.cache.get(color);
    if (known) return known;
    if (this.cache.size > 4096) this.cache.clear();
    const ctx = this.ctx;
    ctx.fillStyle = "#000000";
    ctx.fillStyle = color;
    const normal = String(ctx.fillStyle);
    let rgba: Rgba;
    const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(normal);
    if (hex) {
      rgba = [
        parseInt(hex[1], 16) / 255,
        parseInt(hex[2], 16) / 255,
        parseInt(hex[3], 16) / 255,
        1,
      ];
    } else {
      ctx.clearRect(0, 0, 1, 1);
      ctx.fillRect(0, 0, 1, 1);
      const d = ctx.getImageData(0, 0, 1, 1).data;
      rgba = [d[0] / 255, d[1] / 255, d[2] / 255, d[3] / 255];
    }
    this.cache.set(color, rgba);
    return rgba;
  }
}
