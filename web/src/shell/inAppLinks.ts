/** The in-app address an anchor click stands for, or undefined when the click is not ours. */
export function inAppTarget(
  anchor: Pick<HTMLAnchorElement, "hasAttribute" | "getAttribute">,
  event: Pick<
    MouseEvent,
    "button" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey" | "defaultPrevented"
  >,
  page: { protocol: string; host: string; href: string },
): string | undefined {
  if (event.defaultPrevented || event.button !== 0) return undefined;
  if (event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return undefined;
  if (!anchor.hasAttribute("href") && !anchor.hasAttribute("state")) return undefined;
  if (anchor.hasAttribute("target") || anchor.hasAttribute("download")) return undefined;
  if ((anchor.getAttribute("rel") ?? "").split(/\s+/).includes("external")) return undefined;
  let url: URL;
  try {
    url = new URL(anchor.getAttribute("href") ?? "", page.href);
  } catch {
    return undefined;
  }
  if (url.protocol !== page.protocol || url.host !== page.host) return undefined;
  return url.pathname + url.search + url.hash;
}
