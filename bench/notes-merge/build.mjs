// Bundles the benchmark page (mergeText and nothing else) into one classic script.
import { build } from "../../web/node_modules/esbuild/lib/main.js";
import { writeFileSync } from "node:fs";
import { join } from "node:path";

const out = process.argv[2];
const web = new URL("../../web/", import.meta.url).pathname;
await build({
  entryPoints: [new URL("./page.ts", import.meta.url).pathname],
  bundle: true,
  format: "iife",
  platform: "browser",
  target: "es2022",
  outfile: join(out, "page.js"),
  nodePaths: [join(web, "node_modules")],
  minify: true,
  logLevel: "warning",
});
writeFileSync(
  join(out, "index.html"),
  `<!doctype html><meta charset="utf-8"><script src="page.js"></script>`,
);
