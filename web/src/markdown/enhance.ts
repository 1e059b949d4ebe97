import { slugOf } from "./headings";
import { typeset } from "./katex";
import {
  cachedDiagram,
  diagramTooLargeMessage,
  MAX_DIAGRAM,
  renderDiagram,
  sanitizeSvg,
} from "./mermaid";

/**
 * What rendered HTML cannot hold statically, filled in once it is on the page: math, diagrams
 * and uploaded images; plus clicks on mentions and in-page anchors, and scrolling to a target.
 * Every failure stays local to its element.
 */

export type OpenHow = "current" | "tab" | "split-right" | "split-down";

export interface EnhanceOptions {
  /** The short-lived address of an uploaded file; rejects when it is gone. */
  fileUrl?: (fileId: string) => Promise<string>;
  /** Opens an in-app path (a note, with its anchor, or the trash). */
  openLink?: (path: string, how: OpenHow, target?: string) => void;
}

export const FLASH_MS = 1800;

function chip(doc: Document, message: string, source: string, display: boolean): HTMLElement {
  const box = doc.createElement(display ? "div" : "span");
  box.className = "math-error";
  const label = doc.createElement("span");
  label.className = "math-error-chip";
  label.textContent = "Math error: " + message;
  label.title = message;
  const code = doc.createElement("code");
  code.textContent = display ? source : source.slice(0, 500);
  box.append(label, " ", code);
  return box;
}

export async function typesetMath(root: ParentNode): Promise<void> {
  const jobs = [...root.querySelectorAll<HTMLElement>(".math:not([data-typeset])")].map(
    async (el) => {
      el.dataset.typeset = "pending";
      const display = el.classList.contains("math-display");
      const source = el.textContent ?? "";
      const result = await typeset(display ? source.trim() : source, display);
      if (result.ok) el.innerHTML = result.html;
      else el.replaceChildren(chip(el.ownerDocument, result.message, source, display));
      el.dataset.typeset = result.ok ? "done" : "failed";
    },
  );
  await Promise.all(jobs);
}

function diagramMessage(doc: Document, message: string, source: string): HTMLElement[] {
  const p = doc.createElement("p");
  p.className = "diagram-error";
  p.textContent = message;
  const pre = doc.createElement("pre");
  const code = doc.createElement("code");
  code.textContent = source;
  pre.append(code);
  return [p, pre];
}

/** Shows a diagram's rendering (or its message) inside `box`. */
export async function fillDiagram(box: HTMLElement, source: string): Promise<void> {
  const doc = box.ownerDocument;
  if (source.length > MAX_DIAGRAM) {
    box.replaceChildren(...diagramMessage(doc, diagramTooLargeMessage(), source.slice(0, 2000)));
    return;
  }
  const show = (d: { ok: true; svg: string } | { ok: false; message: string }) => {
    if (!d.ok) return box.replaceChildren(...diagramMessage(doc, d.message, source));
    const svg = sanitizeSvg(d.svg);
    if (svg) box.replaceChildren(svg);
    else box.replaceChildren(...diagramMessage(doc, "The diagram could not be displayed.", source));
  };
  const hit = cachedDiagram(source);
  if (hit) return show(hit);
  const pending = doc.createElement("p");
  pending.className = "diagram-pending";
  pending.textContent = "Rendering diagram…";
  box.replaceChildren(pending);
  show(await renderDiagram(source));
}

export async function drawDiagrams(root: ParentNode): Promise<void> {
  const blocks = [...root.querySelectorAll<HTMLElement>("pre > code.language-mermaid")];
  await Promise.all(
    blocks.map((code) => {
      const pre = code.parentElement!;
      const box = pre.ownerDocument.createElement("div");
      box.className = "diagram";
      const id = pre.dataset.blockId;
      if (id) box.dataset.blockId = id;
      pre.replaceWith(box);
      return fillDiagram(box, code.textContent ?? "");
    }),
  );
}

export async function loadImages(
  root: ParentNode,
  fileUrl?: EnhanceOptions["fileUrl"],
): Promise<void> {
  const images = [...root.querySelectorAll<HTMLImageElement>("img[data-file-id]:not([src])")];
  await Promise.all(
    images.map(async (img) => {
      const id = img.dataset.fileId!;
      try {
        if (!fileUrl) throw new Error("no files");
        const url = await fileUrl(id);
        if (!/^(https?:|blob:)/i.test(url) && !url.startsWith("/")) throw new Error("bad address");
        img.addEventListener("error", () => img.replaceWith(unavailable(img)), { once: true });
        img.src = url;
      } catch {
        img.replaceWith(unavailable(img));
      }
    }),
  );
}

function unavailable(img: HTMLImageElement): HTMLElement {
  const span = img.ownerDocument.createElement("span");
  span.className = "image-unavailable";
  span.textContent = "Image unavailable" + (img.alt ? ": " + img.alt : "");
  return span;
}

function flash(el: HTMLElement) {
  el.classList.add("block-flash");
  setTimeout(() => el.classList.remove("block-flash"), FLASH_MS);
}

/** Scrolls to a heading (by slug, to the top) or a block (`^id`, to the centre, flashed). */
export function revealTarget(root: ParentNode, target: string): boolean {
  if (target.startsWith("^")) {
    const id = target.slice(1);
    const el = [...root.querySelectorAll<HTMLElement>("[data-block-id]")].find(
      (e) => e.dataset.blockId === id,
    );
    if (!el) return false;
    el.scrollIntoView({ block: "center" });
    flash(el);
    return true;
  }
  const slug = slugOf(decodeURIComponent(target));
  const heading = [...root.querySelectorAll<HTMLElement>("h1,h2,h3,h4,h5,h6")].find(
    (h) => slugOf(h.textContent ?? "") === slug,
  );
  if (!heading) return false;
  heading.scrollIntoView({ block: "start" });
  return true;
}

const isMac = () => typeof navigator !== "undefined" && /Mac|iPhone|iPad/.test(navigator.platform);

/** How a click with these modifiers opens a note. */
export function openHowOf(
  e: Pick<MouseEvent, "metaKey" | "ctrlKey" | "altKey" | "shiftKey">,
  mac = isMac(),
): OpenHow {
  const mod = mac ? e.metaKey : e.ctrlKey;
  if (!mod) return "current";
  if (e.altKey) return e.shiftKey ? "split-down" : "split-right";
  return "tab";
}

/** Click handling for a rendered container; returns the function that removes it. */
export function handleClicks(root: HTMLElement, options: EnhanceOptions): () => void {
  const onClick = (e: MouseEvent) => {
    if (e.button !== 0) return;
    const a = (e.target as Element | null)?.closest?.("a");
    if (!a || !root.contains(a)) return;
    const href = a.getAttribute("href") ?? "";
    if (href.startsWith("#") && href.length > 1) {
      e.preventDefault();
      const el = root.ownerDocument.getElementById(decodeURIComponent(href.slice(1)));
      if (el && root.contains(el)) el.scrollIntoView({ block: "center" });
      return;
    }
    if (a.classList.contains("mention")) {
      e.preventDefault();
      const how = openHowOf(e);
      if (a.classList.contains("mention-trashed")) return options.openLink?.(href, how);
      const hash = href.indexOf("#");
      const target = hash >= 0 ? decodeURIComponent(href.slice(hash + 1)) : undefined;
      options.openLink?.(hash >= 0 ? href.slice(0, hash) : href, how, target);
    }
  };
  root.addEventListener("click", onClick);
  return () => root.removeEventListener("click", onClick);
}

/** Fills in everything after the HTML was put into `root`. */
export async function enhance(root: HTMLElement, options: EnhanceOptions = {}): Promise<void> {
  await Promise.all([typesetMath(root), drawDiagrams(root), loadImages(root, options.fileUrl)]);
}
