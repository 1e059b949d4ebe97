/**
 * The diagram renderer's own page (/diagram-frame.html), loaded in a sandboxed frame with no
 * access to the app's page, cookies or storage: whatever the diagram library builds while it
 * renders stays here. It answers each `{ id, source, dark }` from its parent with `{ id, svg }`
 * or `{ id, error }`; the parent sanitises the SVG before it shows it.
 */
import mermaid from "mermaid";

// Keys no diagram's own directives may change: HTML labels stay off whatever the source says.
const SECURE = [
  "secure",
  "securityLevel",
  "startOnLoad",
  "maxTextSize",
  "maxEdges",
  "htmlLabels",
  "flowchart",
  "dompurifyConfig",
];

function configure(dark: boolean, maxTextSize: number) {
  mermaid.initialize({
    startOnLoad: false,
    securityLevel: "strict",
    htmlLabels: false,
    flowchart: { htmlLabels: false },
    maxTextSize,
    theme: dark ? "dark" : "default",
    secure: SECURE,
  });
}

let queue: Promise<unknown> = Promise.resolve();

window.addEventListener("message", (event: MessageEvent) => {
  if (event.source !== window.parent) return;
  const { id, source, dark, maxTextSize } = (event.data ?? {}) as Record<string, unknown>;
  if (typeof id !== "number" || typeof source !== "string") return;
  queue = queue.then(async () => {
    const scratch = "qv-diagram-" + id;
    try {
      configure(dark === true, typeof maxTextSize === "number" ? maxTextSize : 50_000);
      const { svg } = await mermaid.render(scratch, source);
      window.parent.postMessage({ id, svg }, "*");
    } catch (e) {
      document.getElementById("d" + scratch)?.remove();
      const error = (e instanceof Error ? e.message : String(e)) || "";
      window.parent.postMessage({ id, error }, "*");
    }
  });
});

window.parent.postMessage({ ready: true }, "*");
