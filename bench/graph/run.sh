#!/usr/bin/env bash
# Graph ticks per second at 1,000, 5,000 and 10,000 nodes: our WebGPU kernels
# in chromium against d3-force-3d on the same graphs, and the native CPU reference.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export QV_ROOT="${QV_ROOT:-$root}" QV_BUILD="${QV_BUILD:-$root/build}"
exec bash "$root/graph/bench/run.sh" "$@"
