#!/usr/bin/env bash
# The review queue and the study statistics of one account holding 100,000 cards and
# 1,000,000 reviews: p50 and p95 through the service, against the same queries run
# directly by sqlite3 or psql on the same data in the same run (ratio).
#   bench/flashcards/run.sh [sqlite|postgres]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export QV_SERVICE_BIN="${QV_BUILD:-$root/build}/bin/quorvantis-service"
export QV_TEST_STORAGE="${1:-sqlite}"
if [ "$QV_TEST_STORAGE" = postgres ]; then source "$root/scripts/test-postgres.sh"; fi
node "$root/bench/flashcards/measure.mjs"
