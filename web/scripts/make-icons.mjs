// Draws the brand mark into the PNG icons of the web-app manifest (run once; output committed).
import { deflateSync } from "node:zlib";
import { writeFileSync } from "node:fs";

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc = (buf) => {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};
function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const td = Buffer.concat([Buffer.from(type), data]);
  const c = Buffer.alloc(4);
  c.writeUInt32BE(crc(td));
  return Buffer.concat([len, td, c]);
}
function png(size, pixel) {
  const raw = Buffer.alloc((size * 4 + 1) * size);
  for (let y = 0; y < size; y++) {
    raw[y * (size * 4 + 1)] = 0;
    for (let x = 0; x < size; x++) {
      const [r, g, b, a] = pixel(((x + 0.5) / size) * 64, ((y + 0.5) / size) * 64);
      const o = y * (size * 4 + 1) + 1 + x * 4;
      raw[o] = r;
      raw[o + 1] = g;
      raw[o + 2] = b;
      raw[o + 3] = a;
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  ihdr[10] = 0;
  ihdr[11] = 0;
  ihdr[12] = 0;
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}
const accent = [0x5b, 0x5b, 0xd6, 255];
const white = [255, 255, 255, 255];
const clear = [0, 0, 0, 0];
function inRoundRect(x, y, inset, r) {
  const lo = inset,
    hi = 64 - inset;
  if (x < lo || x > hi || y < lo || y > hi) return false;
  const cx = Math.min(Math.max(x, lo + r), hi - r),
    cy = Math.min(Math.max(y, lo + r), hi - r);
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}
function mark(scale, fg, bg, full) {
  return (x, y) => {
    const sx = 32 + (x - 32) / scale,
      sy = 32 + (y - 32) / scale;
    const d = Math.hypot(sx - 30, sy - 30);
    if ((d >= 11.5 && d <= 18.5) || Math.hypot(sx - 45, sy - 45) <= 6) return fg;
    if (full || inRoundRect(x, y, 0, 16)) return bg;
    return clear;
  };
}
const dir = new URL("../public/icons/", import.meta.url).pathname;
for (const s of [192, 512]) {
  writeFileSync(`${dir}icon-${s}.png`, png(s, mark(1, white, accent, false)));
  writeFileSync(`${dir}icon-maskable-${s}.png`, png(s, mark(0.7, white, accent, true)));
}
writeFileSync(`${dir}icon-monochrome-512.png`, png(512, mark(1, white, clear, false)));
