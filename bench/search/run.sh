#!/usr/bin/env bash
# GET /api/search latency (p50, p95) over generated notes and records of other kinds, against
# the same index queries run straight on the database in the same run, on SQLite and on a
# private PostgreSQL server. QV_BENCH_NOTES (default 20000) and QV_BENCH_ENTRIES (default
# 4000) set the sizes; the full-size run is 100000 and 20000, which takes a while to fill.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
export QV_SERVICE_BIN="${QV_SERVICE_BIN:-${QV_BUILD:-$root/build}/bin/quorvantis-service}"

echo "SQLite:"
QV_TEST_STORAGE=sqlite node "$here/search.mjs"

source "$root/scripts/test-postgres.sh"
echo "PostgreSQL:"
QV_TEST_STORAGE=postgres node "$here/search.mjs"
