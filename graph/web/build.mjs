// Bundles the worker (with the engine wrapper and WebGPU imports), the
// test-graph generators and the test harness into one folder beside the
// module: node build.mjs <out-dir>
import { build } from "esbuild";
import { copyFileSync, existsSync, mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const out = resolve(process.argv[2] ?? join(here, "dist"));
mkdirSync(out, { recursive: true });
const common = {
  bundle: true,
  format: "esm",
  target: "es2022",
  sourcemap: true,
  logLevel: "warning",
};
await build({
  ...common,
  entryPoints: [join(here, "src/worker.ts")],
  outfile: join(out, "worker.js"),
});
await build({
  ...common,
  entryPoints: [join(here, "test/harness.ts")],
  outfile: join(out, "harness.js"),
});
await build({
  ...common,
  platform: "node",
  entryPoints: [join(here, "src/test-graphs.ts")],
  outfile: join(out, "test-graphs.mjs"),
});
await build({
  ...common,
  entryPoints: [join(here, "../bench/d3-bench.ts")],
  outfile: join(out, "d3-bench.js"),
  nodePaths: [join(here, "node_modules")],
});
await build({
  ...common,
  platform: "node",
  entryPoints: [join(here, "src/input.ts")],
  outfile: join(out, "input.mjs"),
});
await build({
  ...common,
  entryPoints: [join(here, "test/controller-page.ts")],
  outfile: join(out, "controller-page.js"),
});
copyFileSync(join(here, "test/controller-page.html"), join(out, "controller-page.html"));
copyFileSync(join(here, "test/harness.html"), join(out, "harness.html"));
copyFileSync(join(here, "../bench/bench.html"), join(out, "bench.html"));
const wasm = join(out, "..", "quorvantis-graph.wasm");
if (existsSync(wasm)) copyFileSync(wasm, join(out, "quorvantis-graph.wasm"));
