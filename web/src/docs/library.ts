import { bundledPages, type HelpPage } from "./pages";

/** The help pages of web/docs, bundled at build. */
const files = import.meta.glob<string>("../../docs/**/*.md", {
  query: "?raw",
  import: "default",
  eager: true,
});

export const helpPages: readonly HelpPage[] = bundledPages(files, "/docs/");

const bySlug = new Map(helpPages.map((p) => [p.slug, p]));

export function helpPage(slug: string): HelpPage | undefined {
  return bySlug.get(slug);
}
