#!/usr/bin/env bash
# Runs the API tests against real services on loopback: `run.sh sqlite` or
# `run.sh postgres` (which starts a private PostgreSQL server from Debian's
# package on a free port, with its own data folder, and stops it afterwards).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
export QV_SERVICE_BIN="${QV_SERVICE_BIN:-${QV_BUILD:-$root/build}/bin/quorvantis-service}"
[ -x "$QV_SERVICE_BIN" ] || { echo "no service binary at $QV_SERVICE_BIN; build first" >&2; exit 1; }
storage="${1:-sqlite}"
export QV_TEST_STORAGE="$storage"

if [ "$storage" = postgres ]; then
  source "$root/scripts/test-postgres.sh"
fi

cd "$here"
node --test --test-concurrency=4 --test-reporter=spec ./*.test.mjs
