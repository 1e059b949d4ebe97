#!/usr/bin/env bash
# The board read of a project with 2,000 cards in 20 columns and 100,000 time
# entries (p50/p95), against the same queries run straight on the database in
# the same run (ratio); once on SQLite and once on PostgreSQL.
# QV_BENCH_CARDS and QV_BENCH_ENTRIES change the scale.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export QV_SERVICE_BIN="${QV_SERVICE_BIN:-${QV_BUILD:-$root/build}/bin/quorvantis-service}"
[ -x "$QV_SERVICE_BIN" ] || { echo "no service binary at $QV_SERVICE_BIN; build first" >&2; exit 1; }
cd "$root/bench/projects"
QV_TEST_STORAGE=sqlite node measure.mjs
(
  source "$root/scripts/test-postgres.sh"
  QV_TEST_STORAGE=postgres node measure.mjs
)
