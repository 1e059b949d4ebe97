/**
 * Element links: only http(s), mailto and in-app paths are kept and followed. Anything else
 * (javascript:, data:, protocol-relative "//host") reads as no link.
 */
export function safeLink(v: unknown): string | null {
  if (typeof v !== "string") return null;
  const link = v.trim();
  if (!link) return null;
  if (link.startsWith("/") && !link.startsWith("//") && !link.startsWith("/\\")) return link;
  try {
    const url = new URL(link);
    if (url.protocol === "http:" || url.protocol === "https:" || url.protocol === "mailto:") {
      return link;
    }
  } catch {
    /* not an address */
  }
  return null;
}

/** Opens an element link: in-app paths through the router, others in a new tab without opener. */
export function followLink(link: string, navigate: (path: string) => void): void {
  const safe = safeLink(link);
  if (!safe) return;
  if (safe.startsWith("/")) {
    navigate(safe);
    return;
  }
  const a = document.createElement("a");
  a.href = safe;
  a.target = "_blank";
  a.rel = "noopener noreferrer";
  a.click();
}
