// Bundles the benchmark page into one classic script (so it runs from a file:// address).
import { bundlePage } from "./bundlePage.mjs";

await bundlePage(
  new URL("./page.ts", import.meta.url).pathname,
  process.argv[2],
  {
    body: `<div id="editor" style="height:600px;overflow:auto"></div>`,
    loader: {
      ".css": "empty",
      ".woff2": "empty",
      ".woff": "empty",
      ".ttf": "empty",
    },
    define: { "process.env.NODE_ENV": '"production"' },
  },
);
