import { fileAddress } from "../../files/addresses";
import type { ImageSource } from "../engine/render";

/**
 * Pixels of the images on a canvas, by file id: uploads in progress show their local copy;
 * stored files load from their view address; a file that is gone shows as missing.
 */
export class ImageStore {
  private images = new Map<string, ImageSource & { loading?: boolean; url?: string }>();

  constructor(private changed: () => void) {}

  get(fileId: string): ImageSource | undefined {
    const hit = this.images.get(fileId);
    if (hit) return hit;
    const entry: ImageSource & { loading?: boolean } = { loading: true };
    this.images.set(fileId, entry);
    fileAddress(fileId).then(
      (url) => this.load(fileId, url),
      () => {
        this.images.set(fileId, { missing: true });
        this.changed();
      },
    );
    return entry;
  }

  /** Shows a local picture under a file id (an upload's placeholder, or its final id). */
  setLocal(fileId: string, blob: Blob): void {
    const url = URL.createObjectURL(blob);
    this.load(fileId, url, true);
  }

  private load(fileId: string, url: string, local = false): void {
    const img = new Image();
    if (!local && new URL(url, location.href).origin !== location.origin)
      img.crossOrigin = "anonymous";
    img.onload = () => {
      this.images.set(fileId, { image: img, url });
      this.changed();
    };
    img.onerror = () => {
      this.images.set(fileId, { missing: true });
      this.changed();
    };
    img.src = url;
  }

  /** The picture as a data URL (exports and the clipboard), when it is loaded. */
  dataUrl(fileId: string): string | undefined {
    const hit = this.images.get(fileId);
    if (!hit?.image) return undefined;
    const img = hit.image as HTMLImageElement;
    const canvas = document.createElement("canvas");
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    canvas.getContext("2d")!.drawImage(img, 0, 0);
    try {
      return canvas.toDataURL("image/png");
    } catch {
      return undefined;
    }
  }

  /** Waits until the given files have loaded or failed. */
  async ready(fileIds: string[], timeoutMs = 5000): Promise<void> {
    const end = Date.now() + timeoutMs;
    for (const id of fileIds) this.get(id);
    while (Date.now() < end && fileIds.some((id) => this.images.get(id)?.loading)) {
      await new Promise((r) => setTimeout(r, 50));
    }
  }
}
