#!/usr/bin/env bash
# Notes search latency (p50, p95) over generated notes, on SQLite and on a
# private PostgreSQL server. QV_BENCH_NOTES sets the number of notes
# (default 20000; a full-size run is 100000, which takes a while to fill).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
export QV_SERVICE_BIN="${QV_SERVICE_BIN:-${QV_BUILD:-$root/build}/bin/quorvantis-service}"

echo "SQLite:"
QV_TEST_STORAGE=sqlite node "$here/search.mjs"

source "$root/scripts/test-postgres.sh"
echo "PostgreSQL:"
QV_TEST_STORAGE=postgres node "$here/search.mjs"
