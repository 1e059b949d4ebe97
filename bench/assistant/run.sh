#!/usr/bin/env bash
# Assistant replies: deltas per second through the service against reading the
# scripted model server directly, and the p95 delay the service adds, on SQLite
# and on a private PostgreSQL server. QV_BENCH_CHATS (50) and QV_BENCH_DELTAS
# (2000) set the size.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
export QV_SERVICE_BIN="${QV_SERVICE_BIN:-${QV_BUILD:-$root/build}/bin/quorvantis-service}"

echo "SQLite:"
QV_TEST_STORAGE=sqlite node "$here/measure.mjs"

source "$root/scripts/test-postgres.sh"
echo "PostgreSQL:"
QV_TEST_STORAGE=postgres node "$here/measure.mjs"
