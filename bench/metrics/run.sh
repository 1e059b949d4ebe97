#!/usr/bin/env bash
# Daily values of one metric with 1,000,000 entries over ten years, against
# the same GROUP BY by day run straight on the database in the same run
# (ratio), and the goal list with 50 goals on that metric (p50/p95); once on
# SQLite and once on PostgreSQL. QV_BENCH_ENTRIES changes the scale.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export QV_SERVICE_BIN="${QV_SERVICE_BIN:-${QV_BUILD:-$root/build}/bin/quorvantis-service}"
[ -x "$QV_SERVICE_BIN" ] || { echo "no service binary at $QV_SERVICE_BIN; build first" >&2; exit 1; }
cd "$root/bench/metrics"
QV_TEST_STORAGE=sqlite node measure.mjs
(
  source "$root/scripts/test-postgres.sh"
  QV_TEST_STORAGE=postgres node measure.mjs
)
