import { sectionTitle } from "../nav";

/** The document title: "<title> · Quorvantis", or "Quorvantis" alone. */
export function documentTitle(title: string | undefined): string {
  const t = (title ?? "").replace(/\s+/g, " ").trim();
  return t === "" || t === "Quorvantis" ? "Quorvantis" : `${t} · Quorvantis`;
}

let explicitTitle: string | undefined;

/** A page may set its title explicitly; undefined returns to the derived one. */
export function setPageTitle(title: string | undefined): void {
  explicitTitle = title;
  refreshTitle();
}

export function refreshTitle(): void {
  if (typeof document === "undefined") return;
  const main = document.getElementById("main");
  const h1 = main?.querySelector("h1")?.textContent ?? undefined;
  const derived = h1 && h1.trim() !== "" ? h1 : sectionTitle(location.pathname);
  document.title = documentTitle(explicitTitle ?? derived);
}

/** Recomputes the title in the next frame whenever the main region's content changes. */
export function watchPageTitle(main: HTMLElement): () => void {
  let frame = 0;
  const schedule = () => {
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(refreshTitle);
  };
  const observer = new MutationObserver(schedule);
  observer.observe(main, { childList: true, subtree: true, characterData: true });
  schedule();
  return () => {
    observer.disconnect();
    cancelAnimationFrame(frame);
  };
}

/** Standalone pages (outside the application layout) name themselves. */
export function setStandaloneTitle(title: string): void {
  if (typeof document !== "undefined") document.title = documentTitle(title);
}
