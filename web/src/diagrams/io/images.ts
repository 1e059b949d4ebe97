import { svgSize } from "./svgSize";

/**
 * Turning picked, pasted or dropped pictures into files fit for upload. Every SVG is
 * rasterised to PNG through an <img> (which runs no script) and never put into the page.
 * Pictures beyond 16,384 pixels on a side or 64 megapixels are refused.
 */
export const IMAGE_UNREADABLE = "That image could not be read.";
export const SVG_UNREADABLE = "That SVG could not be read.";
const MAX_SIDE = 16384;
const MAX_PIXELS = 64 * 1024 * 1024;

export class ImageError extends Error {}

function load(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error("image"));
    img.src = url;
  });
}

export interface ReadyImage {
  file: Blob;
  mimeType: string;
  width: number;
  height: number;
}

async function rasteriseSvg(text: string): Promise<ReadyImage> {
  const doc = new DOMParser().parseFromString(text, "image/svg+xml");
  const svg = doc.documentElement;
  if (!svg || svg.nodeName.toLowerCase() !== "svg" || doc.querySelector("parsererror")) {
    throw new ImageError(SVG_UNREADABLE);
  }
  const size = svgSize({
    width: svg.getAttribute("width"),
    height: svg.getAttribute("height"),
    viewBox: svg.getAttribute("viewBox"),
  });
  svg.setAttribute("width", String(size.width));
  svg.setAttribute("height", String(size.height));
  svg.setAttribute("viewBox", size.viewBox);
  const blob = new Blob([new XMLSerializer().serializeToString(svg)], { type: "image/svg+xml" });
  const url = URL.createObjectURL(blob);
  try {
    const img = await load(url).catch(() => {
      throw new ImageError(SVG_UNREADABLE);
    });
    const canvas = document.createElement("canvas");
    canvas.width = size.drawWidth;
    canvas.height = size.drawHeight;
    canvas.getContext("2d")!.drawImage(img, 0, 0, size.drawWidth, size.drawHeight);
    const png = await new Promise<Blob | null>((r) => canvas.toBlob(r, "image/png"));
    if (!png) throw new ImageError(SVG_UNREADABLE);
    return {
      file: png,
      mimeType: "image/png",
      width: size.drawWidth / 2,
      height: size.drawHeight / 2,
    };
  } finally {
    URL.revokeObjectURL(url);
  }
}

/** Checks and, for SVG, converts one picture; throws ImageError with the text to show. */
export async function prepareImage(blob: Blob): Promise<ReadyImage> {
  const type = blob.type || "application/octet-stream";
  if (type === "image/svg+xml") return rasteriseSvg(await blob.text());
  if (!["image/png", "image/jpeg", "image/gif", "image/webp"].includes(type)) {
    throw new ImageError(IMAGE_UNREADABLE);
  }
  let width: number;
  let height: number;
  try {
    const bitmap = await createImageBitmap(blob);
    width = bitmap.width;
    height = bitmap.height;
    bitmap.close();
  } catch {
    throw new ImageError(IMAGE_UNREADABLE);
  }
  if (!width || !height || width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_PIXELS) {
    throw new ImageError(IMAGE_UNREADABLE);
  }
  return { file: blob, mimeType: type, width, height };
}

export function dataUrlToBlob(dataUrl: string): Blob {
  const comma = dataUrl.indexOf(",");
  const mime = /^data:([^;,]+)/.exec(dataUrl)?.[1] ?? "application/octet-stream";
  const bytes = Uint8Array.from(atob(dataUrl.slice(comma + 1)), (c) => c.charCodeAt(0));
  return new Blob([bytes], { type: mime });
}

export function blobToDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const r = new FileReader();
    r.onload = () => resolve(String(r.result));
    r.onerror = () => reject(r.error);
    r.readAsDataURL(blob);
  });
}
