#!/usr/bin/env bash
# Builds the graph module: the native atlas tool (FreeType), then the engine
# for wasm32-wasi, optimised with wasm-opt, into
# $QV_BUILD/graph-wasm/quorvantis-graph.wasm; and the worker's JavaScript
# (graph/web, esbuild) into $QV_BUILD/graph-wasm/web.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
QV_ROOT="${QV_ROOT:-$(cd "$here/.." && pwd)}"
QV_BUILD="${QV_BUILD:-$QV_ROOT/build}"
QV_JOBS="${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
tools="$QV_BUILD/graph-tools"
wasm="$QV_BUILD/graph-wasm"

cmake -S "$here/tools" -B "$tools" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tools" -j "$QV_JOBS"
font="${QV_GRAPH_FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}"
mkdir -p "$wasm"
"$tools/qv-graph-atlas" "$font" "$wasm/glyph_atlas.cpp.new"
if ! cmp -s "$wasm/glyph_atlas.cpp.new" "$wasm/glyph_atlas.cpp"; then
  mv "$wasm/glyph_atlas.cpp.new" "$wasm/glyph_atlas.cpp"
else
  rm "$wasm/glyph_atlas.cpp.new"
fi

cmake -S "$here" -B "$wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/wasm32-wasi.cmake" \
  -DQV_GRAPH_ATLAS_SOURCE="$wasm/glyph_atlas.cpp" >/dev/null
cmake --build "$wasm" -j "$QV_JOBS" --target quorvantis-graph
wasm-opt -O3 --enable-simd --enable-bulk-memory --enable-nontrapping-float-to-int \
  --enable-sign-ext --enable-mutable-globals \
  "$wasm/quorvantis-graph.raw.wasm" -o "$wasm/quorvantis-graph.wasm"

# The worker and its helpers, bundled for the browser.
if [ ! -d "$here/web/node_modules" ]; then (cd "$here/web" && npm ci --no-audit --no-fund); fi
(cd "$here/web" && node build.mjs "$wasm/web")
echo "graph: $(stat -c %s "$wasm/quorvantis-graph.wasm") bytes in $wasm/quorvantis-graph.wasm"
