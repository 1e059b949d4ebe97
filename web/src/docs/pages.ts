/** A help page: one markdown file under web/docs. */
export interface HelpPage {
  /** Its path under the docs without ".md", a trailing "/index" or a bare "index". */
  slug: string;
  /** The first level-1 heading's text, or the slug. */
  title: string;
  /** The markdown with links between pages rewritten to /docs routes. */
  body: string;
  /** The area folder for pages inside one and for area index pages; none at the top level. */
  section?: string;
}

/** The slug of a file path relative to the docs folder ("notes/index.md" gives "notes"). */
export function slugOf(path: string): string {
  let slug = path.replace(/^\.?\//, "").replace(/\.md$/, "");
  if (slug === "index") return "";
  slug = slug.replace(/\/index$/, "");
  return slug;
}

/** The text of the first level-1 heading, outside fenced code. */
export function titleOf(markdown: string): string | undefined {
  let fence: string | undefined;
  for (const line of markdown.split("\n")) {
    const f = /^\s{0,3}(`{3,}|~{3,})/.exec(line);
    if (f) {
      if (!fence) fence = f[1][0];
      else if (f[1][0] === fence) fence = undefined;
      continue;
    }
    if (fence) continue;
    const h = /^\s{0,3}#\s+(.+?)\s*#*\s*$/.exec(line);
    if (h) return h[1];
  }
  return undefined;
}

const pageLink = /(\]\()(\s*)([A-Za-z0-9_/-]+)\.md(#[^)\s]*)?(\s*(?:"[^"]*")?\s*\))/g;

/**
 * Links whose target is a relative page path ending in ".md" (letters, digits, "_", "/" and
 * "-"), optionally with a fragment, become "/docs/<path>" with a trailing "/index" removed and
 * the fragment kept. Any other target is left as written.
 */
export function rewriteLinks(markdown: string): string {
  return markdown.replace(pageLink, (_m, open, space, path, fragment, close) => {
    const slug = slugOf(`${path}.md`);
    const to = slug ? `/docs/${slug}` : "/docs";
    return `${open}${space}${to}${fragment ?? ""}${close}`;
  });
}

export function pageFrom(path: string, markdown: string): HelpPage {
  const slug = slugOf(path);
  const parts = slug.split("/");
  return {
    slug,
    title: titleOf(markdown) ?? slug,
    body: rewriteLinks(markdown),
    section: parts.length > 1 || path.endsWith("/index.md") ? parts[0] : undefined,
  };
}

/** Every page bundled at build, by slug. */
export function bundledPages(files: Record<string, string>, root = "/docs/"): HelpPage[] {
  return Object.entries(files)
    .map(([file, text]) => pageFrom(file.slice(file.indexOf(root) + root.length), text))
    .sort((a, b) => (a.slug < b.slug ? -1 : a.slug > b.slug ? 1 : 0));
}
