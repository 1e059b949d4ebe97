// Bundles the benchmark page into one classic script (so it runs from a file:// address).
import { bundlePage } from "../markdown/bundlePage.mjs";

await bundlePage(
  new URL("./page.ts", import.meta.url).pathname,
  process.argv[2],
  {
    loader: { ".css": "empty", ".woff2": "empty", ".woff": "empty" },
    define: { "process.env.NODE_ENV": '"production"' },
  },
);
