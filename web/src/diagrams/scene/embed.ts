import { strFromU8, strToU8, unzlibSync, zlibSync } from "fflate";

/**
 * Scene data inside exported images: the scene JSON, deflated with fflate and base64-encoded,
 * travels in a PNG `tEXt` chunk or in an SVG `<metadata>` element under one keyword. Reading
 * tells "no scene in it" apart from "a scene that is damaged".
 */
export const SCENE_KEYWORD = "application/vnd.excalidraw+json";

export class NoSceneData extends Error {}
export class DamagedSceneData extends Error {}

function toBase64(bytes: Uint8Array): string {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(s);
}

function fromBase64(text: string): Uint8Array {
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

export function encodePayload(sceneJson: string): string {
  return toBase64(zlibSync(strToU8(sceneJson), { level: 9 }));
}

export function decodePayload(payload: string): string {
  try {
    return strFromU8(unzlibSync(fromBase64(payload.trim())));
  } catch {
    throw new DamagedSceneData("damaged");
  }
}

/* PNG ------------------------------------------------------------------------------------------ */

const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];

let crcTable: Uint32Array | undefined;
function crc32(bytes: Uint8Array): number {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

export function isPng(bytes: Uint8Array): boolean {
  return PNG_SIGNATURE.every((b, i) => bytes[i] === b);
}

/** The PNG with a tEXt chunk holding the scene inserted before its IEND chunk. */
export function embedInPng(png: Uint8Array, sceneJson: string): Uint8Array {
  if (!isPng(png)) throw new Error("not a PNG");
  const data = strToU8(`${SCENE_KEYWORD}\0${encodePayload(sceneJson)}`, true);
  const chunk = new Uint8Array(12 + data.length);
  const view = new DataView(chunk.buffer);
  view.setUint32(0, data.length);
  chunk.set(strToU8("tEXt", true), 4);
  chunk.set(data, 8);
  view.setUint32(8 + data.length, crc32(chunk.subarray(4, 8 + data.length)));
  const iend = png.length - 12;
  const out = new Uint8Array(png.length + chunk.length);
  out.set(png.subarray(0, iend), 0);
  out.set(chunk, iend);
  out.set(png.subarray(iend), iend + chunk.length);
  return out;
}

/** The scene JSON kept in a PNG; NoSceneData or DamagedSceneData otherwise. */
export function sceneFromPng(png: Uint8Array): string {
  if (!isPng(png)) throw new NoSceneData("not a PNG");
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  let at = 8;
  while (at + 12 <= png.length) {
    const length = view.getUint32(at);
    const type = strFromU8(png.subarray(at + 4, at + 8), true);
    if (at + 12 + length > png.length) break;
    if (type === "tEXt") {
      const data = png.subarray(at + 8, at + 8 + length);
      const zero = data.indexOf(0);
      if (zero > 0 && strFromU8(data.subarray(0, zero), true) === SCENE_KEYWORD) {
        return decodePayload(strFromU8(data.subarray(zero + 1), true));
      }
    }
    if (type === "IEND") break;
    at += 12 + length;
  }
  throw new NoSceneData("no scene");
}

/* SVG ------------------------------------------------------------------------------------------ */

const SVG_START = "<!-- payload-start -->";
const SVG_END = "<!-- payload-end -->";

/** The metadata element that carries the scene inside an exported SVG. */
export function svgMetadata(sceneJson: string): string {
  return `<metadata><!-- payload-type:${SCENE_KEYWORD} -->${SVG_START}${encodePayload(sceneJson)}${SVG_END}</metadata>`;
}

export function sceneFromSvg(svg: string): string {
  const start = svg.indexOf(SVG_START);
  if (start < 0 || !svg.includes(`payload-type:${SCENE_KEYWORD}`)) throw new NoSceneData("none");
  const end = svg.indexOf(SVG_END, start);
  if (end < 0) throw new DamagedSceneData("damaged");
  return decodePayload(svg.slice(start + SVG_START.length, end));
}
