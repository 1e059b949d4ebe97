import { embedInPng, svgMetadata } from "../scene/embed";
import type { Element, FileData } from "../scene/types";
import { elementJson } from "../scene/write";
import { centre, unionBounds } from "../engine/geometry";
import { fitView, renderScene, textBox, type ImageSource } from "../engine/render";
import { shapePaths } from "../engine/shapes";
import { FONT_STACKS } from "../engine/text";

/**
 * PNG and SVG export of a list of elements. Dark exports are the light drawing inverted the
 * way the canvas shows it. SVG text and attributes are escaped; images go in as data URLs.
 */
export interface ExportOptions {
  dark: boolean;
  background: boolean;
  sceneData: boolean;
  scale: number;
  padding?: number;
}

export const NOTHING_TO_EXPORT = "Nothing to export yet.";
export const IMAGE_PLACEHOLDER = "An image could not be loaded, so it shows as a placeholder.";

export function escapeXml(s: string): string {
  return s.replace(
    /[&<>"']/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!,
  );
}

const DARK_FILTER = "invert(93%) hue-rotate(180deg)";

/** The scene file of exported elements, with their images embedded. */
export function sceneForExport(elements: Element[], files: Record<string, FileData>): string {
  return JSON.stringify({
    type: "excalidraw",
    version: 2,
    source: "quorvantis",
    elements: elements.map(elementJson),
    appState: {},
    files,
  });
}

export async function exportPng(
  elements: Element[],
  images: (fileId: string) => ImageSource | undefined,
  o: ExportOptions,
  sceneText?: string,
): Promise<Blob> {
  const box = unionBounds(elements);
  if (!box) throw new Error(NOTHING_TO_EXPORT);
  const pad = o.padding ?? 10;
  const w = Math.ceil((box.maxX - box.minX + pad * 2) * o.scale);
  const h = Math.ceil((box.maxY - box.minY + pad * 2) * o.scale);
  const canvas = document.createElement("canvas");
  canvas.width = w;
  canvas.height = h;
  const ctx = canvas.getContext("2d")!;
  if (o.dark) ctx.filter = DARK_FILTER;
  const view = fitView(box, w, h, pad * o.scale, o.scale);
  renderScene(ctx, elements, {
    view,
    width: w,
    height: h,
    background: o.background ? "#ffffff" : null,
    images,
    byId: new Map(elements.map((e) => [e.id, e])),
  });
  const blob = await new Promise<Blob | null>((r) => canvas.toBlob(r, "image/png"));
  if (!blob) throw new Error("The picture could not be made.");
  if (!o.sceneData || !sceneText) return blob;
  const bytes = embedInPng(new Uint8Array(await blob.arrayBuffer()), sceneText);
  return new Blob([bytes as BlobPart], { type: "image/png" });
}

export function exportSvg(
  elements: Element[],
  dataUrls: (fileId: string) => string | undefined,
  o: ExportOptions,
  sceneText?: string,
): string {
  const box = unionBounds(elements);
  if (!box) throw new Error(NOTHING_TO_EXPORT);
  const pad = o.padding ?? 10;
  const w = box.maxX - box.minX + pad * 2;
  const h = box.maxY - box.minY + pad * 2;
  const ox = pad - box.minX;
  const oy = pad - box.minY;
  const byId = new Map(elements.map((e) => [e.id, e]));
  const out: string[] = [];
  out.push(
    `<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="${w * o.scale}" height="${h * o.scale}" viewBox="0 0 ${w} ${h}"${o.dark ? ` style="filter:${DARK_FILTER}"` : ""}>`,
  );
  if (o.sceneData && sceneText) out.push(svgMetadata(sceneText));
  if (o.background) out.push(`<rect x="0" y="0" width="${w}" height="${h}" fill="#ffffff"/>`);
  out.push(`<g transform="translate(${ox} ${oy})">`);
  for (const e of elements) {
    const opacity = e.opacity < 100 ? ` opacity="${e.opacity / 100}"` : "";
    if (e.type === "text") {
      const b = textBox(e, byId);
      const lh = (e.fontSize ?? 20) * (e.lineHeight ?? 1.25);
      const anchor =
        e.textAlign === "center" ? "middle" : e.textAlign === "right" ? "end" : "start";
      const x = e.textAlign === "center" ? e.width / 2 : e.textAlign === "right" ? e.width : 0;
      const c = { x: b.x + e.width / 2, y: b.y + e.height / 2 };
      out.push(
        `<g transform="translate(${b.x} ${b.y}) rotate(${(b.angle * 180) / Math.PI} ${c.x - b.x} ${c.y - b.y})"${opacity}>`,
      );
      (e.text ?? "").split("\n").forEach((line, i) => {
        out.push(
          `<text x="${x}" y="${i * lh + lh / 2}" dominant-baseline="middle" text-anchor="${anchor}" font-family="${escapeXml(FONT_STACKS[e.fontFamily ?? 1])}" font-size="${e.fontSize}" fill="${escapeXml(e.strokeColor)}">${escapeXml(line)}</text>`,
        );
      });
      out.push("</g>");
      continue;
    }
    if (e.type === "image") {
      const url = e.fileId ? dataUrls(e.fileId) : undefined;
      const c = centre(e);
      const t = `translate(${e.x} ${e.y}) rotate(${(e.angle * 180) / Math.PI} ${c.x - e.x} ${c.y - e.y})`;
      if (url && e.crop) {
        // The cropped window of the picture, in the picture's own pixels.
        const c = e.crop;
        out.push(
          `<g transform="${t}"${opacity}><svg width="${e.width}" height="${e.height}" viewBox="${c.x} ${c.y} ${c.width} ${c.height}" preserveAspectRatio="none"><image href="${escapeXml(url)}"/></svg></g>`,
        );
      } else if (url) {
        out.push(
          `<image transform="${t}" width="${e.width}" height="${e.height}" href="${escapeXml(url)}"${opacity}/>`,
        );
      } else {
        out.push(
          `<rect transform="${t}" width="${e.width}" height="${e.height}" fill="#8884" stroke="#888"/>`,
        );
      }
      continue;
    }
    const linear = e.type === "arrow" || e.type === "line" || e.type === "freedraw";
    const c = centre(e);
    const t = linear
      ? `translate(${e.x} ${e.y})`
      : `translate(${e.x} ${e.y}) rotate(${(e.angle * 180) / Math.PI} ${c.x - e.x} ${c.y - e.y})`;
    out.push(`<g transform="${t}"${opacity}>`);
    for (const p of shapePaths(e)) {
      const dash = p.dash?.length ? ` stroke-dasharray="${p.dash.join(" ")}"` : "";
      out.push(
        `<path d="${escapeXml(p.d)}" fill="${escapeXml(p.fill ?? "none")}" stroke="${escapeXml(p.stroke ?? "none")}" stroke-width="${p.strokeWidth ?? e.strokeWidth}" stroke-linecap="round" stroke-linejoin="round"${dash}/>`,
      );
    }
    out.push("</g>");
  }
  out.push("</g></svg>");
  return out.join("");
}

export function download(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

/** A file name from the diagram's name. */
export function fileStem(name: string): string {
  return (
    name
      .replace(/[\\/:*?"<>|\u0000-\u001f]+/g, " ")
      .trim()
      .slice(0, 80) || "Diagram"
  );
}
