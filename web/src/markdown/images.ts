import { UUID } from "./mentions";

export const FILE_IMAGE_PREFIX = "quorvantis:file/";
export const MAX_IMAGE_URL = 2048;
export const MAX_IMAGE_SIZE = 4096;

export type ImageSource = { kind: "file"; fileId: string } | { kind: "https"; url: string };

/**
 * What an image address may show: an uploaded file, or an `https` address of at most 2,048
 * characters with a host name, no credentials, and no white space, control characters or
 * backslashes. Anything else is not shown.
 */
export function imageSource(address: string): ImageSource | undefined {
  if (address.startsWith(FILE_IMAGE_PREFIX)) {
    const id = address.slice(FILE_IMAGE_PREFIX.length);
    return UUID.test(id) ? { kind: "file", fileId: id.toLowerCase() } : undefined;
  }
  if (address.length > MAX_IMAGE_URL) return undefined;
  if (!/^https:\/\/[^/?#]/i.test(address)) return undefined;
  // eslint-disable-next-line no-control-regex
  if (/[\s\x00-\x1f\x7f\\]/.test(address)) return undefined;
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return undefined;
  }
  if (
    url.protocol !== "https:" ||
    url.hostname === "" ||
    url.username !== "" ||
    url.password !== ""
  )
    return undefined;
  return { kind: "https", url: address };
}

export interface ImageAlt {
  alt: string;
  width?: number;
  height?: number;
}

const clamp = (n: number) => Math.min(MAX_IMAGE_SIZE, Math.max(1, n));

/** Splits `alt|300` or `alt|300x200` into the alt text and its display size. */
export function imageAlt(written: string): ImageAlt {
  const m = /^(.*)\|[ \t]*(\d{1,4})(?:[xX](\d{1,4}))?[ \t]*$/s.exec(written);
  if (!m) return { alt: written };
  const out: ImageAlt = { alt: m[1].trimEnd(), width: clamp(Number(m[2])) };
  if (m[3] !== undefined) out.height = clamp(Number(m[3]));
  return out;
}
