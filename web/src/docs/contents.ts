import type { HelpPage } from "./pages";

export interface ContentsSection {
  index: HelpPage;
  pages: HelpPage[];
}

const byTitle = (a: HelpPage, b: HelpPage) =>
  a.title.localeCompare(b.title, undefined, { sensitivity: "base" }) || (a.slug < b.slug ? -1 : 1);

/** The area index pages sorted by title, each with the other pages of its area by title. */
export function tableOfContents(pages: readonly HelpPage[]): ContentsSection[] {
  return pages
    .filter((p) => p.section !== undefined && p.slug === p.section)
    .sort(byTitle)
    .map((index) => ({
      index,
      pages: pages.filter((p) => p.section === index.section && p !== index).sort(byTitle),
    }));
}

/**
 * The page that documents a route: "/" gives the dashboard's; under /docs the rest of the
 * path (or "welcome"); otherwise the longest prefix of the route's segments that is a page's
 * slug; nothing matching gives "welcome".
 */
export function pageForRoute(pathname: string, slugs: ReadonlySet<string>): string {
  const path = pathname.split(/[?#]/)[0];
  if (path === "/" || path === "") return "dashboard";
  const segments = path.split("/").filter(Boolean);
  if (segments[0] === "docs") return segments.slice(1).join("/") || "welcome";
  for (let n = segments.length; n > 0; n--) {
    const candidate = segments.slice(0, n).join("/");
    if (slugs.has(candidate)) return candidate;
  }
  return "welcome";
}
