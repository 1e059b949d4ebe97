#!/usr/bin/env bash
# The graph engine's browser suites: the wasm module and its WGSL kernels in
# Chromium (WebGPU on SwiftShader) against the native CPU reference, drawing,
# hover and click, the unsupported answer, and the test-graph generators.
# Needs scripts/build.sh (the module, graph/web's bundle) and the native
# build (build/bin/qv-graph-reference).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
QV_ROOT="${QV_ROOT:-$(cd "$here/.." && pwd)}"
export QV_BUILD="${QV_BUILD:-$QV_ROOT/build}"
if [ ! -d "$here/web/node_modules" ]; then (cd "$here/web" && npm ci --no-audit --no-fund); fi
if [ ! -f "$QV_BUILD/graph-wasm/web/worker.js" ]; then bash "$here/scripts/build.sh"; fi
cd "$here/web"
npx tsc -p . || { echo "graph/web: type errors" >&2; exit 1; }
exec node --test --test-concurrency=1 test/*.test.mjs
