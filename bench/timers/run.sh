#!/usr/bin/env bash
# The timer's CPU benchmark: needs ./build (service) and web/dist. QV_BENCH_SECONDS sets the
# measured time (60 by default).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"
node measure.mjs
