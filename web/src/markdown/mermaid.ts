/**
 * Mermaid diagrams: rendered in an off-page sandboxed frame (/diagram-frame.html, made on first
 * use) with strict security and HTML labels forced off, so nothing the diagram library builds
 * reaches this page; one rendering at a time, the last 50 renderings cached, and every SVG
 * passed through `sanitizeSvg` before it is shown.
 */

export const MAX_DIAGRAM = 50_000;
const CACHE_SIZE = 50;

export function diagramTooLargeMessage(): string {
  return (
    "The diagram is too large to render (more than " +
    MAX_DIAGRAM.toLocaleString("en-US") +
    " characters)."
  );
}

export type Diagram = { ok: true; svg: string } | { ok: false; message: string };

const KEEP_ELEMENTS = new Set([
  "svg",
  "g",
  "defs",
  "path",
  "rect",
  "circle",
  "ellipse",
  "line",
  "polyline",
  "polygon",
  "text",
  "tspan",
  "title",
  "desc",
  "marker",
  "clippath",
  "mask",
  "lineargradient",
  "radialgradient",
  "stop",
  "pattern",
  "symbol",
]);

export function keepSvgElement(name: string): boolean {
  return KEEP_ELEMENTS.has(name.toLowerCase());
}

const LOCAL_REF = /^#[A-Za-z0-9_.:-]+$/;
const LOCAL_URL = /url\(\s*(['"]?)#[A-Za-z0-9_.:-]+\1\s*\)/gi;
const STYLE_DANGER = /url\(|@import|expression\(|javascript:|behavior|-moz-binding/i;
const OTHER_DANGER = /url\(|javascript:|data:|expression\(/i;

/** Whether an SVG attribute may stay, by the rules of the diagram allowlist. */
export function keepSvgAttribute(name: string, value: string): boolean {
  const n = name.toLowerCase();
  if (n.startsWith("on")) return false;
  if (n === "href" || n === "xlink:href") return LOCAL_REF.test(value.trim());
  const withoutLocal = value.replace(LOCAL_URL, "");
  if (n === "style" || n === "fill" || n === "stroke" || n === "filter" || n.endsWith("-url"))
    return !STYLE_DANGER.test(withoutLocal);
  return !OTHER_DANGER.test(withoutLocal);
}

/** Removes every element and attribute outside the allowlist, in place. */
export function sanitizeSvgTree(root: Element): void {
  const walk = (el: Element) => {
    for (const attr of [...el.attributes])
      if (!keepSvgAttribute(attr.name, attr.value)) el.removeAttribute(attr.name);
    for (const child of [...el.children]) {
      if (keepSvgElement(child.localName) && child.namespaceURI === "http://www.w3.org/2000/svg")
        walk(child);
      else child.remove();
    }
  };
  walk(root);
}

/** Parses SVG text and returns a sanitised element, or undefined when it does not parse. */
export function sanitizeSvg(svg: string): SVGSVGElement | undefined {
  const doc = new DOMParser().parseFromString(svg, "image/svg+xml");
  const root = doc.documentElement;
  if (!root || root.localName !== "svg" || doc.getElementsByTagName("parsererror").length > 0)
    return undefined;
  sanitizeSvgTree(root);
  return document.importNode(root, true) as unknown as SVGSVGElement;
}

export const FRAME_PATH = "/diagram-frame.html";

type Answer = { id: number; svg?: string; error?: string };
let frame: Promise<Window> | undefined;
const waiting = new Map<number, (answer: Answer) => void>();

/** The renderer frame's window, once its page has said it is ready. */
function rendererFrame(): Promise<Window> {
  frame ??= new Promise<Window>((resolve, reject) => {
    const el = document.createElement("iframe");
    // Scripts only: an opaque origin, no access to this page, its cookies or its storage.
    el.setAttribute("sandbox", "allow-scripts");
    el.setAttribute("aria-hidden", "true");
    el.tabIndex = -1;
    el.title = "Diagram renderer";
    // Laid out (the library measures text) but off the page.
    el.style.cssText =
      "position:fixed;left:-10000px;top:0;width:1200px;height:900px;border:0;visibility:hidden";
    const timer = setTimeout(() => {
      el.remove();
      reject(new Error("The diagram renderer did not start."));
    }, 30_000);
    window.addEventListener("message", (event: MessageEvent) => {
      if (event.source !== el.contentWindow || !event.data) return;
      const data = event.data as Answer & { ready?: boolean };
      if (data.ready) {
        clearTimeout(timer);
        resolve(el.contentWindow!);
        return;
      }
      waiting.get(data.id)?.(data);
      waiting.delete(data.id);
    });
    el.src = FRAME_PATH;
    document.body.appendChild(el);
  });
  frame.catch(() => (frame = undefined));
  return frame;
}

async function renderInFrame(source: string): Promise<string> {
  const target = await rendererFrame();
  const id = ++counter;
  const answer = await new Promise<Answer>((resolve) => {
    waiting.set(id, resolve);
    target.postMessage(
      {
        id,
        source,
        dark: document.documentElement.classList.contains("dark"),
        maxTextSize: MAX_DIAGRAM,
      },
      "*",
    );
  });
  if (answer.svg === undefined)
    throw new Error(answer.error || "The diagram could not be displayed.");
  return answer.svg;
}

const cache = new Map<string, Diagram>();
let queue: Promise<unknown> = Promise.resolve();
let counter = 0;

export function cachedDiagram(source: string): Diagram | undefined {
  return cache.get(source);
}

/** Renders one diagram after every rendering asked for before it. */
export function renderDiagram(source: string): Promise<Diagram> {
  const hit = cache.get(source);
  if (hit) return Promise.resolve(hit);
  if (source.trim() === "") return Promise.resolve({ ok: false, message: "The diagram is empty." });
  if (source.length > MAX_DIAGRAM)
    return Promise.resolve({ ok: false, message: diagramTooLargeMessage() });
  const run = queue.then(async (): Promise<Diagram> => {
    const again = cache.get(source);
    if (again) return again;
    let result: Diagram;
    try {
      result = { ok: true, svg: await renderInFrame(source) };
    } catch (e) {
      result = {
        ok: false,
        message:
          (e instanceof Error ? e.message : String(e)) || "The diagram could not be displayed.",
      };
    }
    cache.set(source, result);
    if (cache.size > CACHE_SIZE) cache.delete(cache.keys().next().value!);
    return result;
  });
  queue = run.catch(() => undefined);
  return run;
}
