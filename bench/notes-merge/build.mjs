// Bundles the benchmark page (mergeText and nothing else) into one classic script.
import { bundlePage } from "../markdown/bundlePage.mjs";

await bundlePage(
  new URL("./page.ts", import.meta.url).pathname,
  process.argv[2],
);
