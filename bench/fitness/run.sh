#!/usr/bin/env bash
# Statistics and the first workouts page for an account with 5,000 workouts
# and 100,000 set logs, against the same aggregate SQL run straight on the
# database in the same run (ratio); once on SQLite and once on PostgreSQL.
# QV_BENCH_WORKOUTS changes the scale (20 set logs each).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export QV_SERVICE_BIN="${QV_SERVICE_BIN:-${QV_BUILD:-$root/build}/bin/quorvantis-service}"
[ -x "$QV_SERVICE_BIN" ] || { echo "no service binary at $QV_SERVICE_BIN; build first" >&2; exit 1; }
cd "$root/bench/fitness"
QV_TEST_STORAGE=sqlite node measure.mjs
(
  source "$root/scripts/test-postgres.sh"
  QV_TEST_STORAGE=postgres node measure.mjs
)
