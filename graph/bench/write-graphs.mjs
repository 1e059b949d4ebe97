// Writes the wiki test graphs of the given sizes as the native tools read
// them: <dir>/graph-<n>.txt with "n m" and index pairs.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { graphText, paths } from "../web/test/paths.mjs";

const { web } = paths();
const { prepareGraph, testGraph } = await import(join(web, "test-graphs.mjs"));
const [dir, ...sizes] = process.argv.slice(2);
for (const n of sizes.map(Number)) {
  const g = testGraph(n, "wiki", 0);
  writeFileSync(
    join(dir, `graph-${n}.txt`),
    graphText(prepareGraph(g.notes, g.edges, g.tagColors)),
  );
}
