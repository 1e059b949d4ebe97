#!/usr/bin/env bash
# 10,000 schedules over five years (mixed rules, a few hundred active at a time, 5 % of
# occurrences moved or skipped): every 92-day chunk through GET /api/schedules/occurrences,
# p50 and p95, against rrule (npm) expanding the same rules and chunks in node in the same run.
#   bench/schedule/run.sh [sqlite|postgres]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export QV_SERVICE_BIN="${QV_BUILD:-$root/build}/bin/quorvantis-service"
export QV_TEST_STORAGE="${1:-sqlite}"
if [ "$QV_TEST_STORAGE" = postgres ]; then source "$root/scripts/test-postgres.sh"; fi
node "$root/bench/schedule/measure.mjs"
