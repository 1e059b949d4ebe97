// After the bundle: writes the service worker with this build's manifest, the content
// security policy hashes of the shell's inline scripts, and checks the output.
import { createHash } from "node:crypto";
import { readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join, relative } from "node:path";
import { build } from "esbuild";

const root = new URL("..", import.meta.url).pathname;
const dist = join(root, "dist");

function files(dir) {
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    return statSync(p).isDirectory() ? files(p) : [p];
  });
}

// The diagram renderer's sandboxed page: one classic script (a frame with an opaque origin
// cannot load module scripts from this origin without CORS), named by its content's hash.
{
  const out = await build({
    entryPoints: [join(root, "src/markdown/diagramFrame.ts")],
    bundle: true,
    format: "iife",
    target: "es2022",
    minify: true,
    write: false,
    logLevel: "warning",
  });
  const code = out.outputFiles[0].contents;
  const name = `diagram-frame-${createHash("sha256").update(code).digest("hex").slice(0, 8)}.js`;
  writeFileSync(join(dist, "assets", name), code);
  writeFileSync(
    join(dist, "diagram-frame.html"),
    `<!doctype html><html><head><meta charset="utf-8"><title>Diagram renderer</title></head>` +
      `<body><script src="/assets/${name}"></script></body></html>\n`,
  );
}

const all = files(dist).map((p) => "/" + relative(dist, p).split("\\").join("/"));
const assets = all.filter((p) => p.startsWith("/assets/")).sort();
const deferred = assets.filter((p) => p.endsWith(".wasm"));
const onDemand = [
  ...assets.filter((p) => /\/KaTeX_/.test(p) || /\/diagram-frame-/.test(p)),
  "/diagram-frame.html",
];
const core = [
  ...assets.filter((p) => !deferred.includes(p) && !onDemand.includes(p)),
  "/manifest.webmanifest",
  ...all.filter((p) => p.startsWith("/icons/")).sort(),
];

const html = readFileSync(join(dist, "index.html"), "utf8");
const id = createHash("sha256").update(html).update(assets.join("\n")).digest("hex").slice(0, 16);
const manifest = { build: id, core, deferred, onDemand };

await build({
  entryPoints: [join(root, "src/sw/main.ts")],
  outfile: join(dist, "sw.js"),
  bundle: true,
  format: "iife",
  target: "es2022",
  minify: true,
  define: { __BUILD_MANIFEST__: JSON.stringify(manifest) },
  logLevel: "warning",
});

// Inline scripts of the shell, as script-src hash sources for the service's policy.
const hashes = [...html.matchAll(/<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)].map(
  (m) => `'sha256-${createHash("sha256").update(m[1], "utf8").digest("base64")}'`,
);
writeFileSync(join(dist, "csp-hashes.txt"), hashes.join("\n") + "\n");

console.log(`build ${id}: ${core.length} core files, ${hashes.length} inline script(s)`);
