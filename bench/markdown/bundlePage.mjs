// Bundles a benchmark's page into one classic script beside an index.html (so it runs from a
// file:// address), with the web client's node_modules for imports.
import { build } from "../../web/node_modules/esbuild/lib/main.js";
import { writeFileSync } from "node:fs";
import { join } from "node:path";

const web = new URL("../../web/", import.meta.url).pathname;

export async function bundlePage(
  entry,
  out,
  { body = "", loader, define } = {},
) {
  await build({
    entryPoints: [entry],
    bundle: true,
    format: "iife",
    platform: "browser",
    target: "es2022",
    outfile: join(out, "page.js"),
    nodePaths: [join(web, "node_modules")],
    ...(loader ? { loader } : {}),
    ...(define ? { define } : {}),
    minify: true,
    logLevel: "warning",
  });
  writeFileSync(
    join(out, "index.html"),
    `<!doctype html><meta charset="utf-8">${body}<script src="page.js"></script>`,
  );
}
