#!/usr/bin/env bash
# The graph benchmark: the native CPU reference (Google Benchmark) and, in
# Chromium, the engine's kernels against d3-force-3d, at 1,000, 5,000 and
# 10,000 nodes on the same test graphs.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
QV_ROOT="${QV_ROOT:-$(cd "$here/.." && pwd)}"
export QV_BUILD="${QV_BUILD:-$QV_ROOT/build}"
if [ ! -d "$here/web/node_modules" ]; then (cd "$here/web" && npm ci --no-audit --no-fund); fi
if [ ! -f "$QV_BUILD/graph-wasm/web/bench.html" ]; then bash "$here/scripts/build.sh"; fi

graphs="$QV_BUILD/graph-bench"
mkdir -p "$graphs"
(cd "$here/web" && node ../bench/write-graphs.mjs "$graphs" 1000 5000 10000)
if [ -x "$QV_BUILD/bin/qv_graph_bench" ]; then
  echo "== native CPU reference (ticks_per_s)"
  QV_GRAPH_BENCH_DIR="$graphs" "$QV_BUILD/bin/qv_graph_bench" --benchmark_min_time=0.5
else
  echo "== native CPU reference: $QV_BUILD/bin/qv_graph_bench not built (libbenchmark-dev missing?)"
fi
echo "== Chromium: engine kernels (WebGPU) and d3-force-3d"
cd "$here/web"
node ../bench/run.mjs 1000 5000 10000
