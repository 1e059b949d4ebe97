import { registerCommands, type Command } from "../lib/core/commands";
import { helpPages } from "./library";
import { pageForRoute } from "./contents";

const slugs = new Set(helpPages.map((p) => p.slug));

/** The help route for a path: "Docs for this page". */
export function docsPathFor(pathname: string): string {
  const slug = pageForRoute(pathname, slugs);
  return slug === "welcome" ? "/docs/welcome" : `/docs/${slug}`;
}

let registered = false;
let navigate: (path: string) => void = (path) => window.location.assign(path);

/** Registers "Docs for this page" once; `to` is the router's navigation of the current layout. */
export function registerDocsCommands(to: (path: string) => void): void {
  navigate = to;
  if (registered) return;
  registered = true;
  registerCommands([
    {
      id: "docs.page.open",
      title: "Docs for this page",
      category: "App",
      scope: "app",
      icon: "docs",
      keywords: ["help", "documentation", "guide"],
      run: () => navigate(docsPathFor(window.location.pathname)),
    } satisfies Command,
  ]);
}
