// Where the built module, the bundled scripts and the native reference live.
import { existsSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export function paths({ reference: needReference = false } = {}) {
  const root = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
  const build = process.env.QV_BUILD ?? join(root, "build");
  const web = join(build, "graph-wasm", "web");
  const reference = process.env.QV_GRAPH_REFERENCE ?? join(build, "bin", "qv-graph-reference");
  const needed = [join(web, "quorvantis-graph.wasm"), ...(needReference ? [reference] : [])];
  for (const p of needed) {
    if (!existsSync(p)) throw new Error(`${p} is missing: run scripts/build.sh first`);
  }
  return { build, web, reference, results: join(build, "graph-test-results") };
}

/** The prepared graph as the reference tool reads it: "n m", then index pairs. */
export function graphText(prepared) {
  const index = new Map(prepared.nodes.map((n, i) => [n.id, i]));
  const lines = prepared.links.map((l) => `${index.get(l.source)} ${index.get(l.target)}`);
  return `${prepared.nodes.length} ${prepared.links.length}\n${lines.join("\n")}\n`;
}
