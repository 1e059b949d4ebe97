// Build-time only (imported by vite.config.ts): ships the graph engine's worker bundle and its
// wasm module with the client. Both land in one folder named after their content hash under
// /assets/, so they are cached immutably and the worker still finds the module beside it
// ("./quorvantis-graph.wasm"). Without a built module the client still builds: the page then
// shows its "failed" fallback and says why in the log.
import { createHash } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";

const workerName = "worker.js";
const wasmName = "quorvantis-graph.wasm";

/** Where graph/scripts/build.sh leaves the module and the worker bundle. */
export function graphBuildDir(): string {
  const root = process.env.QV_ROOT ?? fileURLToPath(new URL("../../../../", import.meta.url));
  const build = process.env.QV_BUILD ?? join(root, "build");
  return process.env.QV_GRAPH_WASM ?? join(build, "graph-wasm");
}

interface GraphFiles {
  folder: string;
  worker: Buffer;
  wasm: Buffer;
}

function readGraphFiles(dir: string): GraphFiles | null {
  const workerPath = join(dir, "web", workerName);
  const wasmPath = join(dir, wasmName);
  if (!existsSync(workerPath) || !existsSync(wasmPath)) return null;
  // The bundle's source map stays behind; drop the comment that points at it.
  const worker = Buffer.from(
    readFileSync(workerPath, "utf8").replace(/\n\/\/# sourceMappingURL=\S+\s*$/, "\n"),
  );
  const wasm = readFileSync(wasmPath);
  const hash = createHash("sha256").update(worker).update(wasm).digest("hex").slice(0, 12);
  return { folder: `assets/graph-${hash}`, worker, wasm };
}

export function graphModule(): Plugin {
  const dir = graphBuildDir();
  let files: GraphFiles | null = null;
  return {
    name: "quorvantis-graph-module",
    config() {
      files = readGraphFiles(dir);
      if (!files) {
        console.warn(
          `graph: ${join(dir, "web", workerName)} or ${join(dir, wasmName)} is missing ` +
            "(run graph/scripts/build.sh); the notes graph page will show its fallback",
        );
      }
      return {
        define: {
          __GRAPH_WORKER_URL__: JSON.stringify(files ? `/${files.folder}/${workerName}` : null),
        },
      };
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const f = files;
        const path = req.url?.split("?")[0];
        if (!f || !path?.startsWith(`/${f.folder}/`)) return next();
        const name = path.slice(f.folder.length + 2);
        if (name !== workerName && name !== wasmName) return next();
        res.setHeader("Content-Type", name === wasmName ? "application/wasm" : "text/javascript");
        res.end(name === wasmName ? f.wasm : f.worker);
      });
    },
    generateBundle() {
      if (!files) return;
      this.emitFile({
        type: "asset",
        fileName: `${files.folder}/${workerName}`,
        source: files.worker,
      });
      this.emitFile({ type: "asset", fileName: `${files.folder}/${wasmName}`, source: files.wasm });
    },
  };
}
